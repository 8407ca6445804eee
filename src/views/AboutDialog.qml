import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The application-information item: name and version.
Dialog {
    id: root

    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 24
    standardButtons: Dialog.Close

    background: Card {
        radius: 12
    }

    ColumnLayout {
        spacing: 6

        Image {
            Layout.alignment: Qt.AlignHCenter
            source: "qrc:/icons/app.tavro.svg"
            sourceSize.width: 64
            sourceSize.height: 64
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: Qt.application.name
            textFormat: Text.PlainText
            font: Theme.font(20, Font.Bold)
            color: Theme.text
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Version " + Qt.application.version
            textFormat: Text.PlainText
            font: Theme.mono(12)
            color: Theme.textSubtle
        }
    }
}
