import QtQuick
import QtQuick.Layouts
import Tavro.Design

// Time per category: a proportional bar over `total` and a legend with each category's
// duration. `categories` is a list of {category, ms}, shown in the order given.
ColumnLayout {
    id: root

    property var categories: []
    property real total: 0

    spacing: 10

    ShareBar {
        id: bar

        objectName: "bar"
        Layout.fillWidth: true
        Layout.preferredHeight: 8
        track: Theme.surface2
        total: root.total
        values: root.categories.map(c => c.ms)
        colors: root.categories.map(c => Theme.rules.tone(c.category))
    }

    // A Column, not a layout: Qt 6.4 crashes destroying a Repeater in a layout nested in
    // another layout.
    Column {
        objectName: "legend"
        Layout.fillWidth: true
        spacing: 6

        Repeater {
            model: root.categories

            RowLayout {
                required property var modelData

                width: parent.width
                spacing: 8
                Accessible.role: Accessible.StaticText
                Accessible.name: Format.outside(modelData.category) + ": " + Format.dur(modelData.ms)

                Rectangle {
                    implicitWidth: 8
                    implicitHeight: 8
                    radius: 4
                    color: Theme.rules.tone(parent.modelData.category)
                }

                OutsideText {
                    objectName: "name"
                    Layout.fillWidth: true
                    Layout.rightMargin: 16 // the flexible space of at least 8, between two spacings
                    source: parent.modelData.category
                    font: Theme.font(13)
                    color: Theme.text
                }

                Text {
                    objectName: "duration"
                    text: Format.dur(parent.modelData.ms)
                    textFormat: Text.PlainText
                    font: Theme.font(12)
                    color: Theme.textSubtle
                }
            }
        }
    }
}
