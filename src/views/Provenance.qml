import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// Where a narrative came from: a symbol and a label.
RowLayout {
    id: root

    property string symbol
    property string label

    spacing: 6

    Icon {
        name: root.symbol
        size: 12
        color: Theme.textSubtle
    }

    Text {
        objectName: "provenanceLabel"
        text: root.label
        textFormat: Text.PlainText
        font: Theme.font(12)
        color: Theme.textSubtle
    }
}
