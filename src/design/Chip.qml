import QtQuick
import Tavro.Design

// A small monospaced label on a capsule.
Rectangle {
    property alias text: label.text
    property color fg: Theme.textMuted
    property color bg: Theme.surfaceHi

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: height / 2
    color: bg
    baselineOffset: label.y + label.baselineOffset

    Text {
        id: label

        x: 8
        y: 3
        textFormat: Text.PlainText
        font: Theme.mono(11)
        color: parent.fg
    }
}
