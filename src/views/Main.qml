import QtQuick
import QtQuick.Controls.Basic

ApplicationWindow {
    id: root

    // Set by the application when its database could not be opened and this session
    // is kept in memory only.
    property bool storeInMemory: false

    title: "Tavro"
    minimumHeight: 600
    width: 960
    height: 640
    visible: false

    Label {
        id: placeholder
        anchors.centerIn: parent
        text: "Tavro"
        textFormat: Text.PlainText
        font.pixelSize: 28
    }

    Label {
        objectName: "storeWarning"
        visible: root.storeInMemory
        anchors.top: placeholder.bottom
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 48, 520)
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        color: "#c0392b"
        text: "Tavro could not open its database, so this session is kept in memory only: what is recorded now is lost when you quit."
    }
}
