import QtQuick
import Tavro
import Tavro.Design

// The recording banner's dot, fading in and out while it can be seen. The fade moves in
// steps half a second apart rather than with every frame: each step redraws the window
// (and has the X server show it), and a smooth fade would do so sixty times a second for
// as long as recording runs. The steps fall on the recording clock's ticks, so every other
// one costs no redraw of its own.
Rectangle {
    id: root

    // One fade out and back, about a second each way on an ease-in-out curve from 1 to
    // 0.35, taken every half second.
    readonly property var steps: [1, 0.68, 0.35, 0.68]
    property int step: 0

    implicitWidth: 8
    implicitHeight: 8
    radius: 4
    color: Theme.accent
    opacity: steps[step]

    BeatTimer {
        period: 500
        running: root.visible && root.WindowPresence.onScreen
        onRunningChanged: if (!running)
            root.step = 0
        onTriggered: root.step = (root.step + 1) % root.steps.length
    }
}
