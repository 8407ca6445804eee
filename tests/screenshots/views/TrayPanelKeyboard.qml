import QtQuick
import Tavro
import "fixtures.js" as F

// The tray panel reached from the keyboard, not recording, one question waiting: the focus
// went to its first control as it opened, and Tab took it to the question's category.
Item {
    id: root

    readonly property var fake: Core

    width: view.implicitWidth
    height: view.implicitHeight

    Component.onCompleted: {
        fake.setState("categories", F.categories);
        fake.setState("pendingSuggestions", [F.suggestions[1]]);
        view.load();
        focus.start();
    }

    // The focus is given once the panel is in its window.
    property bool busy: true

    Timer {
        id: focus

        interval: 300
        onTriggered: {
            view.focusFirst();
            view.Window.activeFocusItem.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
            root.busy = false;
        }
    }

    MenuBarView {
        id: view

        anchors.fill: parent
    }
}
