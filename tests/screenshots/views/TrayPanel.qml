import QtQuick
import Tavro
import "fixtures.js" as F

// The tray panel while recording, with three questions waiting.
Item {
    readonly property var fake: Core

    width: view.implicitWidth
    height: view.implicitHeight

    Component.onCompleted: {
        fake.setState("categories", F.categories);
        fake.setState("captureCount", 1284);
        fake.setState("pendingSuggestions", F.suggestions);
        fake.setState("recordingSinceMs", Date.now() - 42 * 60000);
        fake.setState("recording", true);
        view.load();
    }

    MenuBarView {
        id: view

        anchors.fill: parent
    }
}
