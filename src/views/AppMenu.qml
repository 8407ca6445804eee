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
        onTriggered: root.about.open()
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

    property AboutDialog about: AboutDialog {
        parent: root.parent ? root.parent.Window.contentItem : null
    }
}
