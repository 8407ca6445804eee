import QtQuick
import Tavro.Design

// What a page shows in place of a list with no rows.
Card {
    id: root

    property alias message: label.text

    implicitWidth: label.implicitWidth + 40
    implicitHeight: label.implicitHeight + 40

    Text {
        id: label

        anchors.fill: parent
        anchors.margins: 20
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        font: Theme.font(14)
        color: Theme.textSubtle
    }
}
