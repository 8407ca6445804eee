import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The settings window: one tab per settings page, 680 by 560.
ThemedWindow {
    id: window

    objectName: "settingsWindow"
    title: "Tavro Settings"
    appearance: Core.appearance
    width: 680
    height: 560
    minimumWidth: 680
    maximumWidth: 680
    minimumHeight: 560
    maximumHeight: 560
    visible: false

    // The tabs in this order, each {title, symbol, page}: page is the QML file of this
    // module that the tab shows. To plug a page in, name its file in its tab's `page` (one
    // line); a tab without a page is left out.
    readonly property var allTabs: [
        {
            title: "General",
            symbol: "gearshape",
            page: "GeneralSettingsPage.qml"
        },
        {
            title: "AI Provider",
            symbol: "cpu",
            page: "ProviderSettingsPage.qml"
        },
        {
            title: "Context",
            symbol: "text.alignleft",
            page: "ContextView.qml"
        },
        {
            title: "Network Log",
            symbol: "network",
            page: "NetworkLogView.qml"
        }
    ]
    readonly property var tabs: allTabs.filter(t => t.page !== "")

    // Every page starts from its initial state each time the window opens.
    onVisibleChanged: if (visible) {
        pages.active = false;
        pages.active = true;
    }

    header: TabBar {
        id: bar

        visible: window.tabs.length > 0
        background: Rectangle {
            color: Theme.bg

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.border
            }
        }

        Repeater {
            model: window.tabs

            TabButton {
                required property var modelData

                width: implicitWidth
                text: modelData.title
                focusPolicy: Qt.StrongFocus
            }
        }
    }

    Loader {
        id: pages

        anchors.fill: parent
        source: window.tabs.length > 0 ? "qrc:/Tavro/" + window.tabs[Math.max(bar.currentIndex, 0)].page : ""
        sourceComponent: window.tabs.length > 0 ? null : nothingYet
    }

    Component {
        id: nothingYet

        PendingPage {
            title: "Settings"
        }
    }

    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: Core.quit()
    }

    Shortcut {
        sequences: ["Ctrl+W", "Escape"]
        onActivated: window.close()
    }
}
