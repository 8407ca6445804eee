import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The toolbar's recording control: while recording, the running time and the window
// observations stored since the start; always the Record / Stop button. The clock ticks
// each second, and only while the window is on screen; the count comes with the core's
// state.
RowLayout {
    id: root

    // The clock of the elapsed time, refreshed by the tick.
    property real nowMs: 0
    readonly property bool onScreen: WindowPresence.onScreen

    spacing: 10

    function toggle() {
        if (Core.recording) {
            Core.stopRecording();
            return;
        }
        Core.startRecording();
        root.nowMs = Date.now();
    }

    // Runs whenever the tick (re)starts: at a recording's start, and when the window
    // comes back on screen.
    function restart() {
        if (!timer.running)
            return;
        root.nowMs = Date.now();
    }

    Text {
        objectName: "elapsed"
        visible: Core.recording
        text: Format.elapsed(Math.max(root.nowMs - Core.recordingSinceMs, 0)) // qmllint disable type
        Accessible.role: Accessible.StaticText
        Accessible.name: "Recording " + text
        textFormat: Text.PlainText
        font: Theme.mono(13, Font.DemiBold)
        color: Theme.text
    }

    Text {
        objectName: "captures"
        visible: Core.recording
        text: Core.captureCount + " cap"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        textFormat: Text.PlainText
        font: Theme.mono(12)
        color: Theme.textSubtle
    }

    RecordButton {
        objectName: "recordButton"
        recording: Core.recording
        onClicked: root.toggle()
    }

    // A recording started elsewhere announces its start after it began: time from it.
    Connections {
        target: Core

        function onRecordingSinceMsChanged() {
            root.restart();
        }
    }

    BeatTimer {
        id: timer

        period: 1000
        running: Core.recording && root.onScreen
        onRunningChanged: root.restart()
        onTriggered: root.nowMs = timer.beat()
    }
}
