import QtQuick
import QtQuick.Controls.Basic
import Tavro.Design

// Record / Stop on a capsule. It only reports the click; the caller starts or stops.
Button {
    id: root

    property bool recording

    topInset: 2
    bottomInset: 2
    rightInset: 5
    leftPadding: 12
    rightPadding: 12 + rightInset
    topPadding: 5 + topInset
    bottomPadding: 5 + bottomInset
    focusPolicy: Qt.StrongFocus
    // A screen reader's press comes over the accessibility bus, which Qt 6.4 does not pass
    // on to controls by itself.
    Accessible.onPressAction: if (enabled)
        clicked()
    text: recording ? "Stop" : "Record"
    Accessible.name: recording ? "Stop recording" : "Start recording"
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: recording ? "Stop recording" : "Start recording"

    contentItem: Row {
        spacing: 7

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.recording ? "stop.fill" : "record.circle"
            color: Theme.onAccent
            size: 14
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            font: Theme.font(13, Font.DemiBold)
            color: Theme.onAccent
        }
    }

    background: Rectangle {
        radius: height / 2
        color: root.recording ? Theme.accentHover : Theme.accent
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.text
    }
}
