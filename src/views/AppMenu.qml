import QtQuick
import QtQuick.Controls.Basic
import Tavro
import Tavro.Design

// The items of the application menu, in the order a desktop app lists them.
Menu {
    id: root

    MenuItem {
        objectName: "aboutItem"
        text: "About Tavro"
        onTriggered: root.showAbout()
    }

    MenuItem {
        objectName: "checkForUpdatesItem"
        text: "Check for Updates…"
        enabled: Core.canCheckForUpdates
        onTriggered: Core.checkForUpdates()
    }

    MenuSeparator {}

    MenuItem {
        objectName: "settingsItem"
        text: "Settings…"
        onTriggered: Core.openSettings()
    }

    MenuSeparator {}

    MenuItem {
        objectName: "quitItem"
        text: "Quit Tavro"
        onTriggered: Core.quit()
    }

    // The dialog lives only while it is open, over the window's content: a dialog kept as a
    // child of this menu crashed Qt 6.4 when the window was torn down at quit.
    function showAbout() {
        aboutDialog.createObject(root.parent.Window.contentItem);
    }

    Component {
        id: aboutDialog

        AboutDialog {
            Component.onCompleted: open()
            onClosed: destroy()
        }
    }
}
