import QtQuick
import Tavro.Design

// The heading of a sidebar or panel section, in capitals.
Text {
    property string title

    text: title.toUpperCase()
    Accessible.role: Accessible.Heading
    Accessible.name: title
    textFormat: Text.PlainText
    font: Theme.font(11, Font.DemiBold)
    color: Theme.textTertiary
}
