import QtQuick
import QtQuick.Layouts
import Tavro.Design

// A form field: title, optional caption, and the control given as its child.
ColumnLayout {
    id: root

    property string title
    property string caption
    default property alias control: slot.data

    spacing: 6

    Text {
        Layout.fillWidth: true
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
        font: Theme.font(15, Font.DemiBold)
        color: Theme.text
    }

    Text {
        Layout.fillWidth: true
        visible: root.caption !== ""
        text: root.caption
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        wrapMode: Text.Wrap
        font: Theme.font(12)
        color: Theme.textSubtle
    }

    ColumnLayout {
        id: slot

        Layout.fillWidth: true
        Layout.topMargin: 2
        spacing: 0
    }
}
