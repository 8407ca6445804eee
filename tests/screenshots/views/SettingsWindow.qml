import QtQuick
import QtQuick.Layouts
import Tavro

// The settings window (680 x 560) on its General tab, with the tab bar the window shows.
Item {
    readonly property var fake: Core

    width: 680
    height: 560

    Component.onCompleted: fake.setState("editableRules", [{ matchValue: "slack", category: "Meetings", billable: false }])

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SettingsTabBar {
            Layout.fillWidth: true
            tabs: [{ title: "General", symbol: "gearshape" }, { title: "AI Provider", symbol: "cpu" }, { title: "Context", symbol: "text.alignleft" }, { title: "Network Log", symbol: "network" }]
        }

        GeneralSettingsPage {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
