import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro

ApplicationWindow {
    id: root

    title: "Tavro"
    minimumHeight: 600
    width: 960
    height: 640
    visible: false

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 16

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Tavro"
            textFormat: Text.PlainText
            font.pixelSize: 28
        }

        Switch {
            objectName: "recordingSwitch"
            Layout.alignment: Qt.AlignHCenter
            text: "Recording"
            checked: Core.recording
            onToggled: {
                if (checked)
                    Core.startRecording()
                else
                    Core.stopRecording()
                // The core decides; the switch shows what it decided.
                checked = Qt.binding(() => Core.recording)
            }
        }

        Label {
            objectName: "storeWarning"
            visible: Core.storeTemporary
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            color: "#c0392b"
            text: "Nothing of this run will be kept: Tavro could not open its database ("
                  + Core.storeProblem + "), so what is recorded now is lost when you quit."
        }

        Label {
            objectName: "consentWarning"
            visible: Core.consentNotSaved
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            color: "#c0392b"
            text: "Your diagnostics choice could not be saved; it holds until you quit."
        }
    }
}
