import QtQuick
import QtQuick.Controls.Basic
import Tavro.Design

// A tooltip whose text is drawn as plain text, for texts that hold data (the stock one
// renders markup), wrapped to at most `maximumWidth`.
ToolTip {
    id: root

    property real maximumWidth: 420

    delay: 600
    contentWidth: Math.min(contentItem.implicitWidth, maximumWidth)

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.font(12)
        color: Theme.text
    }

    background: Rectangle {
        radius: 4
        color: Theme.surfaceHi
        border.color: Theme.borderStrong
    }
}
