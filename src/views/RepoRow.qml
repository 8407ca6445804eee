import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro.Design

// A repository of the Overview page (or "All activity"): its name, its time and days,
// and a bar of its share of the busiest repository. The active one is highlighted.
AbstractButton {
    id: root

    property string name
    // Empty for the "All activity" row, which has no bar.
    property string value
    property real ratio
    property bool active

    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: if (enabled)
        clicked()
    hoverEnabled: true
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    Accessible.name: name
    Accessible.checked: active
    Keys.onReturnPressed: clicked()
    Keys.onSpacePressed: clicked()

    contentItem: ColumnLayout {
        spacing: 6

        RowLayout {
            Layout.fillWidth: true

            OutsideText {
                objectName: "repoName"
                Layout.fillWidth: true
                source: root.name
                font: Theme.font(14, Font.Medium)
                color: Theme.text
            }

            Text {
                objectName: "repoValue"
                visible: root.value !== ""
                text: root.value
                textFormat: Text.PlainText
                font: Theme.font(12)
                color: Theme.textSubtle
            }
        }

        Rectangle {
            objectName: "shareBar"
            Layout.fillWidth: true
            visible: root.value !== ""
            implicitHeight: 4
            radius: 2
            clip: true
            color: Theme.surface2

            Rectangle {
                objectName: "shareFill"
                width: Math.max(parent.width * Math.min(Math.max(root.ratio, 0), 1), 2)
                height: parent.height
                radius: 2
                color: root.active ? Theme.ok : Theme.textTertiary
            }
        }
    }

    background: Rectangle {
        radius: 8
        color: root.active ? Theme.surfaceHi : "transparent"
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.borderStrong
    }
}
