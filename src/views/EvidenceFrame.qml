import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// One captured frame of a segment's evidence: its time, its window and, when the frame had
// readable text, an excerpt of it.
ColumnLayout {
    id: root

    // {id, time, window, ocr}
    required property var modelData

    spacing: 1

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        Text {
            Layout.preferredWidth: 34
            text: root.modelData.time ?? ""
            textFormat: Text.PlainText
            font: Theme.mono(10)
            color: Theme.textMuted
        }

        OutsideText {
            objectName: "frameWindow"
            Layout.fillWidth: true
            source: root.modelData.window ?? ""
            font: Theme.font(12, Font.Medium)
            color: Theme.text
        }
    }

    OutsideText {
        objectName: "frameOcr"
        Layout.fillWidth: true
        visible: text !== ""
        source: root.modelData.ocr ?? ""
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font: Theme.mono(10)
        color: Theme.textMuted
    }
}
