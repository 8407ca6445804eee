import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// Two signal sources, each a preference of the user's own that is stored at once.
Item {
    id: root

    PageScroll {
        anchors.fill: parent
        maxWidth: 680
        scrollBarPolicy: ScrollBar.AsNeeded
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
