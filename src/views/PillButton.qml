import QtQuick
import QtQuick.Controls.Basic
import Tavro
import Tavro.Design

// A text on a raised capsule ("Open Tavro", "Answer").
Button {
    id: root

    focusPolicy: Qt.StrongFocus
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        font: Theme.font(13, Font.DemiBold)
        color: root.enabled ? Theme.text : Theme.textTertiary
    }

    background: Rectangle {
        radius: height / 2
        color: Theme.surfaceHi
        opacity: root.enabled ? (root.down ? 0.8 : 1) : 0.5
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.text
    }
}
