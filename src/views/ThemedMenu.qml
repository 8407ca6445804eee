import QtQuick
import QtQuick.Controls.Basic
import Tavro.Design

// A context menu drawn with the Theme; its entries are ThemedMenuItems.
Menu {
    background: Rectangle {
        implicitWidth: 180
        radius: 8
        color: Theme.surface
        border.color: Theme.borderStrong
        border.width: 1
    }
}
