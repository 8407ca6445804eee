import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// Says in plain words what of this run will not hold: a database kept in memory only (and
// why), a diagnostics choice the store did not keep.
Rectangle {
    implicitHeight: column.implicitHeight + 20
    color: Theme.accentSoft
    visible: Core.storeTemporary || Core.consentNotSaved

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 10
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 4

        Text {
            objectName: "storeWarning"
            Layout.fillWidth: true
            visible: Core.storeTemporary
            text: "Nothing of this run will be kept: Tavro could not open its database (" + Core.storeProblem + "), so what is recorded now is lost when you quit."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font(13, Font.DemiBold)
            color: Theme.text
        }

        Text {
            objectName: "consentWarning"
            Layout.fillWidth: true
            visible: Core.consentNotSaved
            text: "Your diagnostics choice could not be saved; it holds until you quit."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font(13, Font.DemiBold)
            color: Theme.text
        }
    }
}
