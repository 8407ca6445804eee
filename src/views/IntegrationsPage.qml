import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// Two signal sources, each a preference of the user's own that is stored at once.
Item {
    id: root

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 64
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            x: 32
            y: 32
            width: Math.min(flick.width - 64, 680)
            spacing: 20

            PageHeader {
                Layout.fillWidth: true
                title: "Integrations"
                subtitle: "Signal sources that sharpen attribution."
            }

            Card {
                Layout.fillWidth: true
                implicitHeight: toggles.implicitHeight + 40
                radius: 16

                ColumnLayout {
                    id: toggles

                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 18

                    ToggleRow {
                        objectName: "gitToggle"
                        Layout.fillWidth: true
                        title: "Detect Git repositories"
                        caption: "Tag coding activity with the active repo basename."
                        isOn: Preferences.integrationsGit
                        onToggled: on => Preferences.integrationsGit = on
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Theme.border
                    }

                    ToggleRow {
                        objectName: "calendarToggle"
                        Layout.fillWidth: true
                        title: "Match calendar events"
                        caption: "Align sessions with meetings on your calendar."
                        isOn: Preferences.integrationsCalendar
                        onToggled: on => Preferences.integrationsCalendar = on
                    }
                }
            }
        }
    }
}
