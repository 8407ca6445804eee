import QtQuick
import QtQuick.Controls.Basic
import Tavro.Design

// An entry of a ThemedMenu, its text drawn as plain text (entries can be names a user
// typed); a destructive one reads in the accent, a disabled one dimmed.
MenuItem {
    id: item

    property bool destructive

    // Emitted as a click would, so the menu closes behind it too.
    Accessible.onPressAction: if (enabled)
        triggered()

    contentItem: Text {
        leftPadding: 4
        text: item.text
        textFormat: Text.PlainText
        font: Theme.font(13)
        elide: Text.ElideRight
        color: !item.enabled ? Theme.textTertiary : item.destructive ? Theme.accent : Theme.text
    }

    background: Rectangle {
        implicitWidth: 180
        implicitHeight: 28
        radius: 4
        color: item.highlighted ? Theme.surfaceHi : "transparent"
    }
}
