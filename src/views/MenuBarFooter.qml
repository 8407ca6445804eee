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

        // The text buttons at the right on one line when it has the room, else wrapped
        // onto a second: the panel keeps its width.
        Flow {
            id: links

            readonly property real naturalWidth: settings.implicitWidth + updates.implicitWidth + quit.implicitWidth + 2 * spacing

            Layout.fillWidth: true
            Layout.preferredWidth: naturalWidth
            Layout.maximumWidth: naturalWidth
            Layout.minimumWidth: Math.max(settings.implicitWidth, updates.implicitWidth, quit.implicitWidth)
            Layout.alignment: Qt.AlignVCenter
            spacing: 12

            PlainTextButton {
                id: settings

                objectName: "panelSettings"
                text: "Settings…"
                onClicked: Core.openSettings()
            }

            PlainTextButton {
                id: updates

                objectName: "panelCheckForUpdates"
                text: "Check for Updates…"
                help: "Check for a newer version of Tavro"
                enabled: Core.canCheckForUpdates
                onClicked: Core.checkForUpdates()
            }

            PlainTextButton {
                id: quit

                objectName: "panelQuit"
                text: "Quit"
                help: "Quit Tavro"
                onClicked: Core.quit()
            }
        }
    }
}
