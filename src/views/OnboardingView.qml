import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// What the main window shows while a grant is missing: what Tavro does, the user's line of
// work, one card per grant and the button that starts recording. The gate listens for
// `continued`: the user pressed on, with or without the grants.
Rectangle {
    id: root

    objectName: "onboardingPage"

    readonly property var grants: Core.permissions
    readonly property bool accessibility: grants.accessibility === true
    readonly property bool x11Session: grants.screenRecording === true

    signal continued

    color: Theme.bg

    Component.onCompleted: Preferences.reloadProfile()

    component PermissionCard: Card {
        id: card

        property string name
        property string why
        property bool granted
        // What stands where the Enable button would, when the grant cannot be asked for.
        property string missingNote
        signal enable

        Layout.fillWidth: true
        Layout.preferredHeight: cardRow.implicitHeight + 32

        RowLayout {
            id: cardRow

            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            Rectangle {
                objectName: "status"
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                radius: 6
                color: card.granted ? Theme.ok : Theme.surface2
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                Text {
                    Layout.fillWidth: true
                    text: card.name
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font(16, Font.DemiBold)
                    color: Theme.text
                }

                Text {
                    objectName: "why"
                    Layout.fillWidth: true
                    text: card.why
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font(13)
                    color: Theme.textSubtle
                }

                Text {
                    objectName: "missingNote"
                    Layout.fillWidth: true
                    visible: !card.granted && card.missingNote !== ""
                    text: card.missingNote
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font(13, Font.DemiBold)
                    color: Theme.accent
                }
            }

            Text {
                objectName: "grantedChip"
                visible: card.granted
                text: "✓ Granted"
                textFormat: Text.PlainText
                font: Theme.font(13, Font.DemiBold)
                color: Theme.ok
                leftPadding: 10
                rightPadding: 10
                topPadding: 5
                bottomPadding: 5

                Rectangle {
                    z: -1
                    anchors.fill: parent
                    radius: height / 2
                    color: Theme.ok
                    opacity: 0.15
                }
            }

            CapsuleButton {
                objectName: "enableButton"
                visible: !card.granted && card.missingNote === ""
                prominent: true
                text: "Enable"
                onClicked: card.enable()
            }
        }
    }

    PageScroll {
        objectName: "onboardingScroll"
        anchors.fill: parent
        maxWidth: 680
        centred: true
        spacing: 20

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Text {
                Layout.fillWidth: true
                text: "Press record."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font(34, Font.Bold)
                color: Theme.text
            }

            Text {
                Layout.fillWidth: true
                text: "See where your day went."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font(34, Font.Bold)
                color: Theme.text
            }
        }

        Text {
            objectName: "introduction"
            Layout.fillWidth: true
            text: "Tavro quietly notes which apps and windows you use, then writes up what you actually did: work, leisure, idle. Your screen never leaves this computer; window titles and redacted screen text are used to write summaries."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font(16)
            color: Theme.textMuted
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            Text {
                text: "Your line of work (optional)"
                textFormat: Text.PlainText
                font: Theme.font(13, Font.Medium)
                color: Theme.textMuted
            }

            PreferenceField {
                objectName: "roleField"
                Layout.fillWidth: true
                padding: 12
                cornerRadius: 10
                fill: Theme.surface2
                stroke: "transparent"
                font: Theme.font(15)
                placeholderText: "e.g. a freelance software engineer, a litigation attorney, a brand designer"
                stored: Preferences.profileRole
                Accessible.name: "Your line of work"
                onEdited: text => Preferences.profileRole = text
            }

            Text {
                Layout.fillWidth: true
                text: "Helps Tavro tell your billable work from personal time."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font(12)
                color: Theme.textSubtle
            }
        }

        PermissionCard {
            objectName: "accessibilityCard"
            name: "Accessibility"
            why: "Read the focused window's text through the desktop's accessibility bus. Enable turns it on for all apps and keeps it on; apps that are already open may need a restart."
            granted: root.accessibility
            onEnable: Core.requestPermissions()
        }

        PermissionCard {
            objectName: "screenCard"
            name: "Screen Recording"
            why: "Read on-screen text so your activity gets real names."
            granted: root.x11Session
            missingNote: "Needs an X11 session: log out and choose an X11 session"
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 16

            CapsuleButton {
                id: startButton

                objectName: "startRecording"
                prominent: true
                textSize: 18
                leftPadding: 32
                rightPadding: 32
                topPadding: 15
                bottomPadding: 15
                text: "Start recording  →"
                onClicked: {
                    Core.startRecording();
                    root.continued();
                }

                background: Rectangle {
                    radius: 12
                    color: Theme.accent
                    border.width: startButton.visualFocus ? 2 : 0
                    border.color: Theme.text
                }
            }

            PlainTextButton {
                objectName: "recheckButton"
                visible: !(root.accessibility && root.x11Session)
                text: "Re-check permissions"
                onClicked: Core.refreshPermissions()
            }

            PlainTextButton {
                objectName: "relaunchButton"
                text: "Relaunch"
                help: "Restart Tavro."
                onClicked: Core.relaunch()
            }

            Item {
                Layout.fillWidth: true
            }
        }
    }
}
