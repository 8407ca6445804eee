import QtQuick
import Tavro
import Tavro.Design

// The recording banner's dot, fading in and out while it can be seen. The fade moves in
// steps 0.45 s apart rather than with every frame: each step redraws the window (and has
// the X server show it), and a smooth fade would do so sixty times a second for as long
// as recording runs.
Rectangle {
    id: root

    // One fade out and back, 0.9 s each way on an ease-in-out curve from 1 to 0.35, taken
    // every 0.45 s.
    readonly property var steps: [1, 0.68, 0.35, 0.68]
    property int step: 0

    implicitWidth: 8
    implicitHeight: 8
    radius: 4
    color: Theme.accent
    opacity: steps[step]

    Timer {
        interval: 450
        repeat: true
        running: root.visible && root.WindowPresence.onScreen
        onRunningChanged: if (!running)
            root.step = 0
        onTriggered: root.step = (root.step + 1) % root.steps.length
    }
}
