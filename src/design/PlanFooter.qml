import QtQuick
import QtQuick.Layouts
import Tavro.Design

// The short note at the foot of the sidebar, under a hairline.
Item {
    id: root

    property string plan
    property string note

    implicitWidth: column.implicitWidth + 28
    implicitHeight: column.implicitHeight + 20

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.border
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 2

        Text {
            Layout.fillWidth: true
            text: root.plan
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font(13, Font.DemiBold)
            color: Theme.text
        }

        Text {
            Layout.fillWidth: true
            text: root.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font(11)
            color: Theme.textSubtle
        }
    }
}
