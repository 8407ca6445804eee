import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The panel's way out: the main window, the settings, the update check and quitting.
Item {
    id: root

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 20

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 12

        PillButton {
            objectName: "openTavro"
            text: "Open Tavro"
            onClicked: Core.showMainWindow()
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }

        PlainTextButton {
            objectName: "panelSettings"
            text: "Settings…"
            onClicked: Core.openSettings()
        }

        PlainTextButton {
            objectName: "panelCheckForUpdates"
            text: "Check for Updates…"
            help: "Check for a newer version of Tavro"
            enabled: Core.canCheckForUpdates
            onClicked: Core.checkForUpdates()
        }

        PlainTextButton {
            objectName: "panelQuit"
            text: "Quit"
            help: "Quit Tavro"
            onClicked: Core.quit()
        }
    }
}
