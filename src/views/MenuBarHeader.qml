import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The panel's recording state: "Recording" with the running time and capture count,
// redrawn each second while the panel is on screen, or "Not recording"; and Record / Stop.
Item {
    id: root

    property real nowMs: Date.now()
    readonly property bool onScreen: WindowPresence.onScreen

    function redraw() {
        root.nowMs = Date.now();
    }

    implicitHeight: row.implicitHeight + 32

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 6

            RowLayout {
                visible: Core.recording
                spacing: 7

                Rectangle {
                    implicitWidth: 8
                    implicitHeight: 8
                    radius: 4
                    color: Theme.accent
                }

                Text {
                    text: "Recording"
                    textFormat: Text.PlainText
                    font: Theme.font(13, Font.DemiBold)
                    color: Theme.text
                }
            }

            RowLayout {
                visible: Core.recording
                spacing: 8

                Text {
                    objectName: "panelElapsed"
                    text: Format.elapsed(Math.max(root.nowMs - Core.recordingSinceMs, 0)) // qmllint disable type
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Recording " + text
                    textFormat: Text.PlainText
                    font: Theme.mono(13, Font.DemiBold)
                    color: Theme.text
                }

                Text {
                    objectName: "panelCaptures"
                    text: Core.captureCount + " cap"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    textFormat: Text.PlainText
                    font: Theme.mono(12)
                    color: Theme.textSubtle
                }
            }

            Text {
                visible: !Core.recording
                text: "Not recording"
                textFormat: Text.PlainText
                font: Theme.font(13, Font.DemiBold)
                color: Theme.textMuted
            }

            Text {
                visible: !Core.recording
                text: "Tavro captures only while recording."
                textFormat: Text.PlainText
                font: Theme.font(11)
                color: Theme.textSubtle
            }
        }

        // Flexible; the row's own spacing already keeps more than 8 between the two.
        Item {
            Layout.fillWidth: true
        }

        RecordButton {
            objectName: "panelRecordButton"
            Layout.alignment: Qt.AlignTop
            recording: Core.recording
            onClicked: Core.recording ? Core.stopRecording() : Core.startRecording()
        }
    }

    // On the same whole seconds as the main window's clock, so both show the same time.
    BeatTimer {
        id: clock

        period: 1000
        running: Core.recording && root.onScreen
        onRunningChanged: if (running)
            root.redraw()
        onTriggered: root.nowMs = clock.beat()
    }

    Connections {
        target: Core

        function onRecordingSinceMsChanged() {
            root.redraw();
        }
    }
}
