import QtQuick
import QtQuick.Controls.Basic
import Tavro.Design

// A borderless "ellipsis.circle" button that opens `menu` below itself.
ToolButton {
    id: root

    property Menu menu
    property real symbolSize: 16

    padding: 2
    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: if (enabled)
        clicked()
    Accessible.role: Accessible.ButtonMenu
    onClicked: menu.popup(root, 0, root.height)

    contentItem: Icon {
        name: "ellipsis.circle"
        size: root.symbolSize
        color: Theme.textMuted
    }

    background: Rectangle {
        radius: height / 2
        color: root.hovered || root.visualFocus ? Theme.surfaceHi : "transparent"
    }
}
