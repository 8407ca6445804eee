import QtQuick
import QtQuick.Controls.Basic
import Tavro.Design

// A text on a capsule, with an optional symbol before it. Raised (the tray panel's "Open
// Tavro", "Answer"): on the raised surface. Otherwise (the forms and the Clients &
// Projects page): on the secondary surface, or filled with the accent when prominent; a
// disabled one is drawn at half opacity and takes no clicks.
Button {
    id: root

    property string symbol
    property bool prominent
    property bool raised: true

    readonly property color labelColor: prominent ? Theme.onAccent : (raised && !enabled ? Theme.textTertiary : Theme.text)

    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: if (enabled)
        clicked()
    leftPadding: raised ? 12 : 14
    rightPadding: raised ? 12 : 14
    topPadding: raised ? 6 : 7
    bottomPadding: raised ? 6 : 7
    opacity: raised || enabled ? 1 : 0.5
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Row {
        spacing: 6

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.symbol !== ""
            name: root.symbol
            size: 11
            color: root.labelColor
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            font: Theme.font(13, Font.DemiBold)
            color: root.labelColor
        }
    }

    background: Rectangle {
        radius: height / 2
        color: root.prominent ? (root.down ? Theme.accentHover : Theme.accent) : (root.raised ? Theme.surfaceHi : Theme.surface2)
        opacity: root.raised ? (root.enabled ? (root.down ? 0.8 : 1) : 0.5) : 1
        border.width: root.visualFocus ? 2 : 0
        border.color: root.raised ? Theme.text : Theme.borderStrong
    }
}
