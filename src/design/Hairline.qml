import QtQuick
import Tavro.Design

// A rounded outline laid over its parent, drawn inside the edge; nothing is filled.
Rectangle {
    property color stroke: Theme.border
    property real strokeWidth: 1

    anchors.fill: parent
    radius: 12
    color: "transparent"
    border.color: stroke
    border.width: strokeWidth
}
