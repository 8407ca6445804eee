import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The main window's content once the gate lets the user through: the sidebar of pages
// and, beside it, the chosen page under the toolbar.
Item {
    id: root

    objectName: "workspace"

    // The page shown; empty means the Record page with no row highlighted.
    property string route: "record"
    property bool sidebarShown: true
    readonly property real minimumWidth: (sidebarShown ? sidebar.SplitView.minimumWidth + 1 : 0) + detail.SplitView.minimumWidth

    // The detail column never narrows below its minimum: the window keeps room for it.
    Binding {
        target: root.Window.window
        property: "minimumWidth"
        value: root.minimumWidth
        when: root.Window.window !== null
    }

    SplitView {
        anchors.fill: parent
        orientation: Qt.Horizontal

        handle: Rectangle {
            implicitWidth: 1
            color: Theme.border

            // A wider grip than the line it draws.
            containmentMask: Item {
                x: -3
                width: 7
                height: parent ? parent.height : 0
            }
        }

        SidebarView {
            id: sidebar

            SplitView.minimumWidth: 220
            SplitView.preferredWidth: 220
            SplitView.maximumWidth: 300
            visible: root.sidebarShown
            route: root.route
            onChosen: r => root.route = r
        }

        ColumnLayout {
            id: detail

            SplitView.fillWidth: true
            SplitView.minimumWidth: 680
            spacing: 0

            WorkspaceToolbar {
                Layout.fillWidth: true
                sidebarShown: root.sidebarShown
                onToggleSidebar: root.sidebarShown = !root.sidebarShown
            }

            DetailContainer {
                Layout.fillWidth: true
                Layout.fillHeight: true
                route: root.route === "" ? "record" : root.route
            }
        }
    }

    Shortcut {
        sequence: "F9"
        onActivated: root.sidebarShown = !root.sidebarShown
    }
}
