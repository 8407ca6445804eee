import QtQuick
import Tavro
import "fixtures.js" as F

// The Record page when not recording: today's summary as loaded, the first segment's
// evidence open.
Item {
    id: root

    readonly property var fake: Core

    width: 900
    height: 1100

    Component.onCompleted: {
        fake.setState("categories", F.categories);
        fake.setResult("summarizeSession", F.summary);
        fake.setResult("segmentEvidence", F.evidence);
        page.active = true;
    }

    Connections {
        target: Core

        function onSummaryReady() {
            F.find(root, "recordPage").toggleEvidence(0);
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"

        Loader {
            id: page

            anchors.fill: parent
            active: false
            sourceComponent: BreakdownView {}
        }
    }
}
