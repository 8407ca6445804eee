import QtQuick
import Tavro

// The main window while a grant is missing: the onboarding gate.
Item {
    readonly property var fake: Core

    width: 1120
    height: 760

    Component.onCompleted: fake.setState("permissions", {
        accessibility: false,
        screenRecording: true
    })

    RootView {
        anchors.fill: parent
    }
}
