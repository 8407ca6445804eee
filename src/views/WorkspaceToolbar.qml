import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The bar above every page: the sidebar switch, then the two controls that matter at
// every moment (Offline and the recording control) and the application menu.
Rectangle {
    id: root

    property bool sidebarShown: true

    signal toggleSidebar

    implicitHeight: 52
    color: Theme.bg

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 10

        ToolbarButton {
            objectName: "sidebarToggle"
            symbol: "sidebar.left"
            help: root.sidebarShown ? "Hide sidebar" : "Show sidebar"
            onClicked: root.toggleSidebar()
        }

        Item {
            Layout.fillWidth: true
        }

        OfflineToggle {}

        RecordingControl {}

        AppMenuButton {}
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.border
    }
}
