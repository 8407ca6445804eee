import QtQuick
import QtQuick.Controls.Basic
import Tavro.Design

// A text on a capsule: the accent fill for a page's main action, `surface2` for a lesser one.
Button {
    id: root

    property bool prominent: false
    property real textSize: 13

    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: if (enabled)
        clicked()
    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        font: Theme.font(root.textSize, Font.DemiBold)
        color: root.prominent ? Theme.onAccent : Theme.text
        opacity: root.enabled ? 1 : 0.6
    }

    background: Rectangle {
        radius: height / 2
        color: root.prominent ? Theme.accent : Theme.surface2
        opacity: root.enabled ? (root.down ? 0.8 : 1) : 0.6
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.text
    }
}
