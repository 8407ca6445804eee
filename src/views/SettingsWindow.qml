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
    // module that the tab shows.
    readonly property var tabs: [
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

    // Every page starts from its initial state each time the window opens.
    onVisibleChanged: if (visible) {
        pages.active = false;
        pages.active = true;
    }

    header: SettingsTabBar {
        id: bar

        tabs: window.tabs
    }

    Loader {
        id: pages

        anchors.fill: parent
        source: "qrc:/Tavro/" + window.tabs[Math.max(bar.currentIndex, 0)].page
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
