import QtQuick
import QtQuick.Controls.Basic
import Tavro
import Tavro.Design

// The frameless panel the tray icon opens, placed by the icon. It closes when it loses
// focus or on Escape; its content reloads each time it opens.
ThemedWindow {
    id: panel

    objectName: "trayPanel"
    title: "Tavro"
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    appearance: Core.appearance
    width: view.implicitWidth
    height: view.implicitHeight
    visible: false

    // Opened, it takes the keyboard at its first control, so its questions are answered
    // with Tab, the arrows and Enter.
    onVisibleChanged: if (visible) {
        view.load();
        view.focusFirst();
    }
    onActiveChanged: if (!active && visible)
        hide()

    MenuBarView {
        id: view

        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: panel.hide()
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: Theme.borderStrong
        border.width: 1
    }

    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: Core.quit()
    }
}
