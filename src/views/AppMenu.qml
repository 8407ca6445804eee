import QtQuick
import QtQuick.Controls.Basic
import Tavro
import Tavro.Design

// The items of the application menu, in the order a desktop app lists them, and the way to
// the tray panel for the keyboard (its questions are asked nowhere else).
ThemedMenu {
    id: root

    ThemedMenuItem {
        objectName: "aboutItem"
        text: "About Tavro"
        onTriggered: root.showAbout()
    }

    ThemedMenuItem {
        objectName: "checkForUpdatesItem"
        text: "Check for Updates…"
        enabled: Core.canCheckForUpdates
        onTriggered: Core.checkForUpdates()
    }

    MenuSeparator {}

    ThemedMenuItem {
        objectName: "trayPanelItem"
        text: "Open Tray Panel"
        onTriggered: Core.showTrayPanel()
    }

    ThemedMenuItem {
        objectName: "settingsItem"
        text: "Settings…"
        onTriggered: Core.openSettings()
    }

    MenuSeparator {}

    ThemedMenuItem {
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
