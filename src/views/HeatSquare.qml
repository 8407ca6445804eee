import QtQuick
import Tavro.Design

// One day of a heat map: its level's colour, or a faint square for a day that cannot hold
// data (outside the year, or still to come). A day without activity is outlined: its fill
// alone is barely darker than the card, and it read as a day outside the year.
Rectangle {
    property int level
    property bool isVoid

    width: 11
    height: 11
    radius: 2
    color: isVoid ? Theme.surface2 : Theme.rules.heatColor(level)
    opacity: isVoid ? 0.35 : 1
    border.width: !isVoid && level <= 0 ? 1 : 0
    border.color: Theme.textSubtle
}
