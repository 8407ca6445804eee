import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The Offline switch: blocks model requests and diagnostics uploads while on. Never
// remembered: every launch starts with it off.
Button {
    id: root

    objectName: "offlineToggle"
    // Shows the core's value; a click asks the core to change it.
    checkable: false
    checked: Core.offline
    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: if (enabled)
        clicked()
    leftPadding: 10
    rightPadding: 10
    topPadding: 5
    bottomPadding: 5
    text: "Offline"
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: Core.offline
    Accessible.description: ToolTip.text
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: "Offline: block every network call this session"
    onClicked: Core.setOffline(!Core.offline)

    contentItem: RowLayout {
        spacing: 6

        Icon {
            name: Core.offline ? "wifi.slash" : "wifi"
            size: 15
            color: Core.offline ? Theme.accent : Theme.textMuted
        }

        Text {
            text: root.text
            textFormat: Text.PlainText
            font: Theme.font(13, Font.Medium)
            color: Core.offline ? Theme.accent : Theme.textMuted
        }
    }

    background: Rectangle {
        radius: height / 2
        color: Core.offline ? Theme.accentSoft : root.hovered ? Theme.surface2 : "transparent"
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? Theme.text : Core.offline ? Theme.accent : Theme.border
    }
}
