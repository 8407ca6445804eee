import QtQuick
import Tavro
import Tavro.Design

// While this run's writes fail, says in plain words that Tavro can't save and why (a full
// disk, a read-only database, a screenshots folder that is a file); gone once they succeed.
Card {
    fill: Theme.accentSoft
    stroke: Qt.alpha(Theme.accent, 0.3)
    implicitHeight: notice.implicitHeight + 20
    visible: Core.saveProblem !== ""

    Text {
        id: notice

        objectName: "saveProblem"
        anchors.fill: parent
        anchors.margins: 10
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        verticalAlignment: Text.AlignVCenter
        text: Core.saveProblem
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.font(13, Font.DemiBold)
        color: Theme.text
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
