import QtQuick
import Tavro
import "fixtures.js" as F

// The main window at its default size on a Record page of 18 segments, scrolled down: the
// rows pass under the toolbar, never over it.
Item {
    id: root

    readonly property var fake: Core

    width: 1120
    height: 760

    Component.onCompleted: {
        fake.setState("categories", F.categories);
        fake.setResult("summarizeSession", F.longDay());
        window.active = true;
    }

    // Scrolled once the page has settled around the day's rows.
    property bool busy: true

    Connections {
        target: Core

        function onSummaryReady() {
            scroll.start();
        }
    }

    Timer {
        id: scroll

        interval: 300
        onTriggered: {
            const list = F.find(root, "segmentStream");
            list.contentY = list.originY + 560;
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
