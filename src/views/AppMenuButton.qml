import QtQuick
import QtQuick.Controls.Basic
import Tavro
import Tavro.Design

// The application menu: about, the update check (disabled: the system's packages update
// Tavro), settings and quit.
ToolbarButton {
    id: root

    objectName: "appMenuButton"
    symbol: "line.3.horizontal"
    help: "Main menu"
    onClicked: menu.opened ? menu.close() : menu.popup(root, 0, root.height + 4)
    Keys.onDownPressed: menu.popup(root, 0, root.height + 4)

    AppMenu {
        id: menu
    }
}
