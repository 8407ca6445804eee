import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro.Design

// A row of segments, one per {label, value} of `options`; the one whose value is `current`
// is selected (none when no value matches). A click reports the value through `activated`;
// the owner decides what becomes current.
Rectangle {
    id: root

    property var options: []
    property string current
    property string accessibleName

    signal activated(string value)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4
    radius: 8
    color: Theme.surface2
    border.color: Theme.border
    border.width: 1
    Accessible.role: Accessible.PageTabList
    Accessible.name: accessibleName

    RowLayout {
        id: row

        x: 2
        y: 2
        spacing: 2

        // The delegate reaches this file's ids, which qmllint of Qt 6.4 cannot follow.
        // qmllint disable unqualified
        Repeater {
            model: root.options

            Button {
                id: segment

                required property var modelData

                objectName: "segment_" + modelData.value
                text: modelData.label
                checkable: false
                checked: root.current === modelData.value
                focusPolicy: Qt.StrongFocus
                leftPadding: 14
                rightPadding: 14
                topPadding: 5
                bottomPadding: 5
                Accessible.role: Accessible.PageTab
                Accessible.checkable: true
                Accessible.checked: checked
                Accessible.onPressAction: if (enabled)
                    clicked()
                onClicked: root.activated(modelData.value)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()

                contentItem: Text {
                    text: segment.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font: Theme.font(13, segment.checked ? Font.DemiBold : Font.Normal)
                    color: segment.checked ? Theme.text : Theme.textMuted
                }

                background: Rectangle {
                    radius: 6
                    color: segment.checked ? Theme.surface : "transparent"
                    border.width: segment.visualFocus ? 2 : 0
                    border.color: Theme.text
                }
            }
        }
        // qmllint enable unqualified
    }
}
