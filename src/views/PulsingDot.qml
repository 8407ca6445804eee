import QtQuick
import Tavro
import Tavro.Design

// The recording banner's dot, fading in and out while it can be seen. The fade moves in
// steps 0.3 s apart rather than with every frame: each step redraws the window, and a
// smooth fade would redraw it sixty times a second for as long as recording runs.
Rectangle {
    id: root

    // One fade out and back, 0.9 s each way on an ease-in-out curve from 1 to 0.35, taken
    // every 0.3 s.
    readonly property var steps: [1, 0.86, 0.49, 0.35, 0.49, 0.86]
    property int step: 0

    implicitWidth: 8
    implicitHeight: 8
    radius: 4
    color: Theme.accent
    opacity: steps[step]

    Timer {
        interval: 300
        repeat: true
        running: root.visible && root.WindowPresence.onScreen
        onRunningChanged: if (!running)
            root.step = 0
        onTriggered: root.step = (root.step + 1) % root.steps.length
    }
}
