import QtQuick
import QtQuick.Layouts
import Tavro.Design

// One outgoing model request of the network log. `entry` holds the log entry's fields:
// tsMs, feature, host, path, status, latencyMs, reqBytes, respBytes.
Item {
    id: root

    property var entry: ({})

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 16
    // A screen reader reads the row as one line, in the order it is drawn.
    Accessible.role: Accessible.ListItem
    Accessible.name: time.text + ", " + feature.text + ", " + endpoint.text + ", " + status.text + ", " + latency.text + ", " + sizes.text

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 12

        Text {
            id: time

            objectName: "time"
            text: Format.clock(root.entry.tsMs ?? 0)
            textFormat: Text.PlainText
            font: Theme.mono(12)
            color: Theme.textTertiary
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.rightMargin: 20 // the flexible space of at least 8, between two spacings
            spacing: 2

            Text {
                id: feature

                objectName: "feature"
                Layout.fillWidth: true
                text: root.entry.feature ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.font(12, Font.DemiBold)
                color: Theme.textMuted
            }

            OutsideText {
                id: endpoint

                objectName: "endpoint"
                Layout.fillWidth: true
                source: (root.entry.host ?? "") + Format.requestPath(root.entry.path ?? "")
                elide: Text.ElideMiddle
                font: Theme.font(11)
                color: Theme.textSubtle
            }
        }

        Text {
            id: status

            objectName: "status"
            Layout.preferredWidth: 40
            horizontalAlignment: Text.AlignRight
            text: Format.status(root.entry.status ?? 0)
            textFormat: Text.PlainText
            font: Theme.mono(13, Font.DemiBold)
            color: root.entry.status >= 200 && root.entry.status <= 299 ? Theme.ok : Theme.accent
        }

        Text {
            id: latency

            objectName: "latency"
            Layout.preferredWidth: 68
            horizontalAlignment: Text.AlignRight
            text: (root.entry.latencyMs ?? 0) + " ms"
            textFormat: Text.PlainText
            font: Theme.mono(12)
            color: Theme.textSubtle
        }

        Text {
            id: sizes

            objectName: "sizes"
            // Wide enough for both sizes at their longest, so every row's columns line up.
            Layout.preferredWidth: 118
            horizontalAlignment: Text.AlignRight
            text: "↑" + Format.bytes(root.entry.reqBytes ?? 0) + "  ↓" + Format.bytes(root.entry.respBytes ?? 0)
            textFormat: Text.PlainText
            font: Theme.mono(11)
            color: Theme.textTertiary
        }
    }
}
