import QtQuick
import Tavro
import "fixtures.js" as F

// The main window at its default size with the main menu open: the way to the tray panel
// for the keyboard, and the update check this system leaves to its packages drawn as one
// that cannot be used.
Item {
    id: root

    readonly property var fake: Core

    width: 1120
    height: 760

    Component.onCompleted: {
        fake.setState("categories", F.categories);
        fake.setResult("summarizeSession", F.summary);
        window.active = true;
    }

    // Opened once the page has settled around the day's rows.
    property bool busy: true

    Connections {
        target: Core

        function onSummaryReady() {
            open.start();
        }
    }

    Timer {
        id: open

        interval: 300
        onTriggered: {
            F.find(root, "appMenuButton").clicked();
            root.busy = false;
        }
    }

    Loader {
        id: window

        anchors.fill: parent
        active: false
        sourceComponent: RootView {}
    }
}
