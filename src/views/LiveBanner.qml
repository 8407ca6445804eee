import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The Record page's banner while recording, with the window observations stored since the
// recording began.
Card {
    id: root

    fill: Theme.accentSoft
    stroke: Qt.alpha(Theme.accent, 0.3)
    implicitHeight: row.implicitHeight + 24

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10

        PulsingDot {}

        Text {
            Layout.fillWidth: true
            text: "Summarizing as you work. Updates with each capture."
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.font(13, Font.Medium)
            color: Theme.text
        }

        Text {
            objectName: "bannerCaptures"
            text: Core.captureCount + " cap"
            textFormat: Text.PlainText
            font: Theme.mono(12)
            color: Theme.textSubtle
        }
    }
}
