import QtQuick
import Tavro
import "fixtures.js" as F

// The main window at its default size on a Record page whose names run long (a 120-character
// title, project and category) and whose window titles carry a right-to-left override, with
// the first segment's evidence open.
Item {
    id: root

    readonly property var fake: Core

    width: 1120
    height: 760

    Component.onCompleted: {
        fake.setState("categories", F.longCategories);
        fake.setResult("summarizeSession", F.longNamesDay());
        fake.setResult("segmentEvidence", Object.assign({}, F.longEvidence));
        window.active = true;
    }

    // Scrolled once the page has settled around the day's rows.
    property bool busy: true

    Connections {
        target: Core

        function onSummaryReady() {
            F.find(root, "recordPage").toggleEvidence(0);
            scroll.start();
        }
    }

    Timer {
        id: scroll

        interval: 300
        onTriggered: {
            const list = F.find(root, "segmentStream");
            list.contentY = list.originY + 330;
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
