import QtQuick
import Tavro.Design

// The one look of cards: a rounded fill with a border inside its edge. Used as a
// background (`background: Card {}`) or behind content; it neither pads nor clips.
Rectangle {
    property color fill: Theme.surface
    property color stroke: Theme.border
    property real strokeWidth: 1

    radius: 12
    color: fill
    border.color: stroke
    border.width: strokeWidth
}
