import QtQuick
import QtQuick.Controls.Basic
import Tavro
import Tavro.Design

// The main window "Tavro": the onboarding gate and, behind it, the workspace.
ThemedWindow {
    id: window

    objectName: "mainWindow"
    title: "Tavro"
    minimumHeight: 600
    width: 1120
    height: 760
    appearance: Core.appearance
    visible: false

    // Without a tray icon nothing else would show that a recording runs: closing the
    // window then minimizes it. Otherwise it hides, and the tray or a new launch brings it
    // back.
    onClosing: close => {
        if (!Core.trayAvailable && Core.recording) {
            close.accepted = false;
            window.showMinimized();
        }
    }

    RootView {
        anchors.fill: parent
    }

    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: Core.quit()
    }

    Shortcut {
        sequence: "Ctrl+,"
        onActivated: Core.openSettings()
    }
}
