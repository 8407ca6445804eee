import QtQuick
import Tavro
import "fixtures.js" as F

// The main window while recording, on the Record page with the live summary.
Item {
    readonly property var fake: Core

    width: 1120
    height: 760

    Component.onCompleted: {
        fake.setState("categories", F.categories);
        fake.setState("captureCount", 1284);
        fake.setState("liveSummary", F.summary);
        fake.setState("liveNarrative", {
            text: F.summary.narrative,
            atMs: Date.now() - 4 * 60000,
            model: "gpt-4o-mini"
        });
        fake.setState("recordingSinceMs", Date.now() - 3 * 3600000 - 25 * 60000);
        fake.setState("recording", true);
    }

    RootView {
        anchors.fill: parent
    }
}
