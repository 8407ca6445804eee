import QtQuick
import QtQuick.Controls.Basic
import Tavro
import Tavro.Design

// A button drawn as its text alone, with an optional tooltip.
Button {
    id: root

    property string help

    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: if (enabled)
        clicked()
    padding: 2
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.description: help
    ToolTip.visible: hovered && help !== ""
    ToolTip.delay: 600
    ToolTip.text: help

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        font: Theme.font(13)
        color: !root.enabled ? Theme.textTertiary : root.hovered ? Theme.text : Theme.textSubtle
        opacity: root.enabled ? 1 : 0.6
    }

    background: Rectangle {
        radius: 4
        color: "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.text
    }
}
