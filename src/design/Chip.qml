import QtQuick
import Tavro.Design

// A small monospaced label on a capsule. Given less width than its text needs, it cuts the
// text with an ellipsis and shows the whole of it on hover.
Rectangle {
    id: root

    property alias text: label.text
    // Full text colour: the muted one read at 3.1:1 on the capsule in the dark appearance.
    property color fg: Theme.text
    property color bg: Theme.surfaceHi

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: bg
    baselineOffset: label.y + label.baselineOffset

    Text {
        id: label

        x: 8
        y: 3
        width: Math.max(0, root.width - 16)
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Theme.mono(11)
        color: root.fg
    }

    HoverHandler {
        id: hover
    }

    Loader {
        active: hover.hovered && label.truncated
        sourceComponent: PlainToolTip {
            // Components below reach this file's ids, which qmllint of Qt 6.4 cannot follow.
            // qmllint disable unqualified
            parent: root
            text: label.text
            // qmllint enable unqualified
            visible: true
        }
    }
}
