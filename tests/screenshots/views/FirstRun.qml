import QtQuick
import Tavro
import "fixtures.js" as F

// The main window at its default size on the first run: nothing recorded yet, so today's
// summary is the empty one, and the Record page shows its one note with the way to start.
Item {
    readonly property var fake: Core

    width: 1120
    height: 760

    Component.onCompleted: {
        fake.setResult("listCategories", F.categories);
        fake.setResult("summarizeSession", {
            fromMs: F.day,
            toMs: F.day + 9 * F.hour,
            totalMs: 0,
            narrative: "No described activity in this range yet.",
            categories: [],
            segments: [],
            pending: 0,
            degraded: false,
            model: ""
        });
        window.active = true;
    }

    Loader {
        id: window

        anchors.fill: parent
        active: false
        sourceComponent: RootView {}
    }
}
