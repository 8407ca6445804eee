import QtQuick
import QtQuick.Layouts
import Tavro.Design

// The title every page opens with, and an optional subtitle under it.
ColumnLayout {
    id: root

    property string title
    property string subtitle

    spacing: 6

    Text {
        objectName: "pageTitle"
        Layout.fillWidth: true
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
        font: Theme.font(26, Font.Bold)
        color: Theme.text
    }

    Text {
        Layout.fillWidth: true
        visible: root.subtitle !== ""
        text: root.subtitle
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        wrapMode: Text.Wrap
        font: Theme.font(14)
        color: Theme.textMuted
    }
}
