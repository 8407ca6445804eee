import QtQuick
import Tavro
import "fixtures.js" as F

// The tray panel with a question about a subject of 120 characters and a long category.
Item {
    readonly property var fake: Core

    width: view.implicitWidth
    height: view.implicitHeight

    Component.onCompleted: {
        fake.setState("categories", F.longCategories);
        fake.setState("pendingSuggestions", [{ id: 1, subject: F.longName, kind: "repo", totalMs: 5400000, sample: F.longName + " " + F.longName, status: "pending" }]);
        view.load();
    }

    MenuBarView {
        id: view

        anchors.fill: parent
    }
}
