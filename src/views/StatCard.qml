import QtQuick
import QtQuick.Layouts
import Tavro.Design

// A big figure over its caption, on a card; the statistics rows stretch these evenly.
Card {
    id: root

    property string value
    property string label

    // Read as one: "Active time: 342h 35m".
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value
    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 16
        spacing: 4

        Text {
            objectName: "statValue"
            Layout.fillWidth: true
            text: root.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.font(20, Font.DemiBold)
            color: Theme.text
        }

        Text {
            objectName: "statLabel"
            Layout.fillWidth: true
            text: root.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.font(12)
            color: Theme.textSubtle
        }
    }
}
