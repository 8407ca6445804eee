import QtQuick
import Tavro
import "fixtures.js" as F

// The tray panel when not recording and with no question waiting.
Item {
    readonly property var fake: Core

    width: view.implicitWidth
    height: view.implicitHeight

    Component.onCompleted: {
        fake.setState("categories", F.categories);
        view.load();
    }

    MenuBarView {
        id: view

        anchors.fill: parent
    }
}
