import QtQuick
import QtQuick.Layouts
import Tavro.Design

// A form field: title, optional caption, and the control given as its child.
//
// A positioner rather than a layout: a wrapped caption learns its height only once the
// section has its width, and a ColumnLayout nested in the page's layouts could keep the
// taller first guess for its rows' places, so the control below drifted down over the next
// section.
Column {
    id: root

    property string title
    property string caption
    default property alias control: slot.data

    spacing: 6

    Text {
        width: root.width
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.font(15, Font.DemiBold)
        color: Theme.text
    }

    Text {
        width: root.width
        visible: root.caption !== ""
        text: root.caption
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.font(12)
        color: Theme.textSubtle
    }

    Item {
        width: root.width
        height: slot.implicitHeight + 2
        implicitWidth: slot.implicitWidth

        ColumnLayout {
            id: slot

            y: 2
            width: parent.width
            spacing: 0
        }
    }
}
