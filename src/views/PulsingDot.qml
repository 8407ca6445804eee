import QtQuick
import Tavro
import Tavro.Design

// The recording banner's dot, fading in and out while it is on screen.
Rectangle {
    id: root

    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized

    implicitWidth: 8
    implicitHeight: 8
    radius: 4
    color: Theme.accent

    SequentialAnimation on opacity {
        running: root.onScreen
        loops: Animation.Infinite
        alwaysRunToEnd: false

        NumberAnimation {
            to: 0.35
            duration: 900
            easing.type: Easing.InOutQuad
        }

        NumberAnimation {
            to: 1
            duration: 900
            easing.type: Easing.InOutQuad
        }
    }
}
