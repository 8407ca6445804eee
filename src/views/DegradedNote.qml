import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// Says that the summary is the on-device rollup because the AI provider failed, and why.
Card {
    id: root

    property string error

    radius: 10
    fill: Theme.surface2
    implicitHeight: row.implicitHeight + 20

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        Icon {
            Layout.alignment: Qt.AlignTop
            name: "wifi.slash"
            size: 15
            color: Theme.textSubtle
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 2

            Text {
                text: "Local summary"
                textFormat: Text.PlainText
                font: Theme.font(13, Font.DemiBold)
                color: Theme.text
            }

            Text {
                objectName: "degradedReason"
                Layout.fillWidth: true
                text: root.error !== "" ? root.error : "The AI provider was unavailable. This is the on-device rollup."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font(12)
                color: Theme.textSubtle
            }
        }
    }
}
