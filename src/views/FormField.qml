import QtQuick
import QtQuick.Controls.Basic
import Tavro.Design

// The text field of the client and project forms: 13-point text on a rounded border.
TextField {
    id: root

    font: Theme.font(13)
    color: Theme.text
    placeholderTextColor: Theme.textTertiary
    selectByMouse: true
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5

    background: Rectangle {
        implicitHeight: 28
        radius: 6
        color: Theme.surface
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? Theme.accent : Theme.borderStrong
    }
}
