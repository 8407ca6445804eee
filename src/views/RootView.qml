import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The onboarding gate: the onboarding page while a grant is missing and the user has not
// pressed on in this run, the workspace otherwise. It re-reads the grants every 3 s while
// the window is on screen and whenever the app becomes active, since they are given
// outside the app (the app's becoming active is noticed in C++).
Item {
    id: root

    // Set when the user presses on in onboarding; lasts for the run.
    readonly property bool proceeded: RunState.proceeded
    readonly property var grants: Core.permissions
    readonly property bool onboarded: (grants.accessibility === true && grants.screenRecording === true) || proceeded
    readonly property bool onScreen: WindowPresence.onScreen

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        NoticeBanner {
            Layout.fillWidth: true
        }

        Loader {
            id: content

            objectName: "gateContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: root.onboarded ? workspace : onboarding
        }
    }

    Component {
        id: workspace

        WorkspaceView {}
    }

    // Components below reach this file's ids, which qmllint of Qt 6.4 cannot follow.
    // qmllint disable unqualified
    Component {
        id: onboarding

        OnboardingView {
            onContinued: RunState.proceeded = true
        }
    }
    // qmllint enable unqualified

    Timer {
        interval: 3000
        repeat: true
        triggeredOnStart: true
        running: root.onScreen
        onTriggered: Core.refreshPermissions()
    }
}
