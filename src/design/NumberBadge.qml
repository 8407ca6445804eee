import QtQuick
import Tavro.Design

// A number in a filled circle (the pending-question badge), capped at 50; hidden at 0.
Rectangle {
    property int count

    visible: count > 0
    implicitWidth: Math.max(implicitHeight, number.implicitWidth + 8)
    implicitHeight: number.implicitHeight + 4
    radius: height / 2
    color: Theme.accent

    Text {
        id: number

        anchors.centerIn: parent
        text: Math.min(parent.count, 50)
        textFormat: Text.PlainText
        font: Theme.font(11, Font.Bold)
        color: Theme.onAccent
    }
}
