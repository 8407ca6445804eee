import QtQuick
import QtQuick.Controls.Basic
import Tavro
import Tavro.Design

// The settings window's tabs, drawn from the Theme: each tab its symbol and title, the
// selected one plainly marked.
TabBar {
    id: root

    // {title, symbol} of each tab, in order.
    property var tabs: []

    background: Rectangle {
        color: Theme.bg

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
    }

    // The delegate reaches this file's ids, which qmllint of Qt 6.4 cannot follow.
    // qmllint disable unqualified
    Repeater {
        model: root.tabs

        // The selected tab on the card surface, in full text colour, over an accent line.
        TabButton {
            id: tab

            required property var modelData

            objectName: "settingsTab"
            width: implicitWidth
            text: modelData.title
            focusPolicy: Qt.StrongFocus
            leftPadding: 16
            rightPadding: 16
            topPadding: 10
            bottomPadding: 10
            Accessible.role: Accessible.PageTab
            Accessible.name: text
            Accessible.selected: checked
            Accessible.onPressAction: root.setCurrentIndex(TabBar.index)

            contentItem: Row {
                spacing: 7

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: tab.modelData.symbol
                    size: 15
                    color: tab.checked ? Theme.text : Theme.textMuted
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: tab.text
                    textFormat: Text.PlainText
                    font: Theme.font(13, tab.checked ? Font.DemiBold : Font.Normal)
                    color: tab.checked ? Theme.text : Theme.textMuted
                }
            }

            background: Rectangle {
                color: tab.checked ? Theme.surface : tab.hovered ? Theme.surface2 : "transparent"
                border.width: tab.visualFocus ? 2 : 0
                border.color: Theme.text

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 2
                    visible: tab.checked
                    color: Theme.accent
                }
            }
        }
    }
    // qmllint enable unqualified
}
