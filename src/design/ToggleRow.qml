import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro.Design

// A titled switch. The row shows `isOn` and reports a flip through `toggled`; the page
// stores the new value and hands it back.
RowLayout {
    id: root

    property string title
    property string caption
    property bool isOn

    signal toggled(bool isOn)

    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3

        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font(14, Font.DemiBold)
            color: Theme.text
        }

        Text {
            Layout.fillWidth: true
            visible: root.caption !== ""
            text: root.caption
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font(12)
            color: Theme.textSubtle
        }
    }

    Switch {
        id: toggle

        // Not checkable itself, so `checked` stays bound to the row's value.
        checkable: false
        checked: root.isOn
        padding: 2
        // The Basic switch leaves its indicator out of its size; the row must make room.
        implicitWidth: implicitIndicatorWidth + leftPadding + rightPadding
        implicitHeight: implicitIndicatorHeight + topPadding + bottomPadding
        Accessible.name: root.title
        Accessible.onPressAction: if (enabled)
            clicked()
        onClicked: root.toggled(!root.isOn)

        // The row's own title labels the switch.
        contentItem: Item {}

        indicator: Rectangle {
            implicitWidth: 38
            implicitHeight: 22
            x: toggle.leftPadding
            y: toggle.topPadding + (toggle.availableHeight - height) / 2
            radius: height / 2
            color: toggle.checked ? Theme.accent : Theme.surfaceHi
            border.width: toggle.visualFocus ? 2 : 0
            border.color: Theme.borderStrong

            Rectangle {
                width: 18
                height: 18
                radius: 9
                x: toggle.checked ? parent.width - width - 2 : 2
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.onAccent

                Behavior on x  {
                    NumberAnimation {
                        duration: 120
                    }
                }
            }
        }
    }
}
