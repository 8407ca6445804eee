import QtQuick
import Tavro
import "fixtures.js" as F

// The main window at its default size with a segment's "Reclassify as…" menu open, among
// its categories two named with markup, shown as the text they are.
Item {
    id: root

    readonly property var fake: Core

    width: 1120
    height: 760

    Component.onCompleted: {
        const categories = F.categories.concat([
            { name: "<b>Client</b> work", billableDefault: true, isIdle: false },
            { name: "<img src=\"x.png\"> Design", billableDefault: true, isIdle: false }
        ]);
        fake.setState("categories", categories);
        fake.setResult("listCategories", categories);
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
            const rows = F.find(root, "segmentStream");
            const row = F.find(rows, "segmentRow");
            F.find(root, "recordPage").openMenu(row, row.segment);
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
