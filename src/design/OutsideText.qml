import QtQuick
import Tavro.Design

// Text from outside (a name the user typed, a window title, words a model wrote): shown
// through Format.outside, on one line unless a page allows more, cut with an ellipsis to
// the room it has; while it is cut, hovering shows the whole of it.
Text {
    id: root

    // The text as stored; `text` is what is drawn.
    property string source

    text: Format.outside(source)
    textFormat: Text.PlainText
    maximumLineCount: 1
    elide: Text.ElideRight
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    HoverHandler {
        id: hover
    }

    // Made only while needed: a page can show hundreds of names.
    Loader {
        active: hover.hovered && root.truncated
        sourceComponent: PlainToolTip {
            // Components below reach this file's ids, which qmllint of Qt 6.4 cannot follow.
            // qmllint disable unqualified
            parent: root
            text: root.text
            // qmllint enable unqualified
            visible: true
        }
    }
}
