import QtQuick
import Tavro.Design

// What a page shows in place of a list with no rows, with the controls a page puts under
// the message (the way to fill the list), if any.
Card {
    id: root

    property alias message: label.text
    default property alias actions: actionRow.data

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 40

    Column {
        id: column

        x: 20
        y: 20
        width: root.width - 40
        spacing: 14

        Text {
            id: label

            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: Theme.font(14)
            color: Theme.textSubtle
        }

        Row {
            id: actionRow

            visible: children.length > 0
            spacing: 10
        }
    }
}
