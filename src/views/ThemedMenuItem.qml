import QtQuick
import QtQuick.Controls.Basic
import Tavro.Design

// An entry of a ThemedMenu; a destructive one reads in the accent.
MenuItem {
    id: item

    property bool destructive

    contentItem: Text {
        leftPadding: 4
        text: item.text
        textFormat: Text.PlainText
        font: Theme.font(13)
        color: item.destructive ? Theme.accent : Theme.text
    }

    background: Rectangle {
        implicitWidth: 180
        implicitHeight: 28
        radius: 4
        color: item.highlighted ? Theme.surfaceHi : "transparent"
    }
}
