import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// What the main window shows while a grant is missing. The gate listens for `continued`:
// the user pressed on, with or without the grants.
Rectangle {
    id: root

    signal continued

    color: Theme.bg

    ColumnLayout {
        x: 32
        y: 32
        width: Math.min(root.width - 64, 680)
        spacing: 20

        ColumnLayout {
            spacing: 4

            Text {
                text: "Press record."
                textFormat: Text.PlainText
                font: Theme.font(34, Font.Bold)
                color: Theme.text
            }

            Text {
                text: "See where your day went."
                textFormat: Text.PlainText
                font: Theme.font(34, Font.Bold)
                color: Theme.text
            }
        }

        Button {
            id: start

            objectName: "startRecording"
            focusPolicy: Qt.StrongFocus
            text: "Start recording  →"
            leftPadding: 32
            rightPadding: 32
            topPadding: 15
            bottomPadding: 15
            onClicked: {
                Core.startRecording();
                root.continued();
            }

            contentItem: Text {
                text: start.text
                textFormat: Text.PlainText
                font: Theme.font(18, Font.DemiBold)
                color: Theme.onAccent
            }

            background: Rectangle {
                radius: 12
                color: Theme.accent
                border.width: start.visualFocus ? 2 : 0
                border.color: Theme.text
            }
        }
    }
}
