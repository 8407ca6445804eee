import QtQuick
import QtQuick.Controls.Basic
import Tavro
import Tavro.Design

// A symbol-only toolbar button with its help text as tooltip and accessible name.
ToolButton {
    id: root

    property string symbol
    property string help

    implicitWidth: 32
    implicitHeight: 32
    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: if (enabled)
        clicked()
    Accessible.name: help
    ToolTip.visible: hovered && help !== ""
    ToolTip.delay: 600
    ToolTip.text: help

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.symbol
            size: 18
            color: root.enabled ? Theme.textMuted : Theme.textTertiary
        }
    }

    background: Rectangle {
        radius: 6
        color: root.down || root.checked ? Theme.surfaceHi : root.hovered ? Theme.surface2 : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.borderStrong
    }
}
