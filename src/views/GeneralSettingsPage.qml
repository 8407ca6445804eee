import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The settings window's first tab: appearance, the user's line of work, the diagnostics
// consent and the correction rules the user may remove. Every change goes to the core at
// once; there is nothing to save.
PageScroll {
    id: page

    objectName: "generalPage"

    // The rules of source "user" and "learned", as the core lists them.
    readonly property var rules: Core.editableRules

    readonly property var appearanceCaptions: ({
            system: "Match the desktop's appearance setting automatically.",
            light: "Always use the light palette.",
            dark: "Always use the dark palette."
        })

    maxWidth: 640
    spacing: 24

    function forget(matchValue) {
        Core.forgetRule(matchValue);
    }

    Component.onCompleted: Core.reloadData()

    PageHeader {
        Layout.fillWidth: true
        title: "General"
        subtitle: "How Tavro looks and behaves on this computer."
    }

    component SettingsCard: Card {
        default property alias content: inner.data

        Layout.fillWidth: true
        Layout.preferredHeight: inner.implicitHeight + 40
        radius: 16

        ColumnLayout {
            id: inner

            x: 20
            y: 20
            width: parent.width - 40
            spacing: 16
        }
    }

    SettingsCard {
        FieldSection {
            objectName: "appearanceSection"
            Layout.fillWidth: true
            title: "Appearance"
            caption: page.appearanceCaptions[Core.appearance] ?? ""

            SegmentedPicker {
                objectName: "appearancePicker"
                accessibleName: "Appearance"
                options: [
                    {
                        value: "system",
                        label: "System"
                    },
                    {
                        value: "light",
                        label: "Light"
                    },
                    {
                        value: "dark",
                        label: "Dark"
                    }
                ]
                current: Core.appearance
                onActivated: value => Core.setAppearance(value)
            }
        }
    }

    SettingsCard {
        FieldSection {
            Layout.fillWidth: true
            title: "Profile"
            caption: "Your line of work, so Tavro tells billable work from personal time relative to YOU (a lawyer's legal forums are work; a video is not). Sent redacted with the summary request."

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8

                PreferenceField {
                    objectName: "roleField"
                    Layout.fillWidth: true
                    topPadding: 6
                    bottomPadding: 6
                    leftPadding: 8
                    rightPadding: 8
                    cornerRadius: 5
                    fill: Theme.surface
                    stroke: Theme.borderStrong
                    placeholderText: "e.g. a freelance software engineer, a litigation attorney"
                    stored: Preferences.profileRole
                    Accessible.name: "Your line of work"
                    onEdited: text => Preferences.profileRole = text
                }

                PreferenceField {
                    objectName: "summaryField"
                    Layout.fillWidth: true
                    topPadding: 6
                    bottomPadding: 6
                    leftPadding: 8
                    rightPadding: 8
                    cornerRadius: 5
                    fill: Theme.surface
                    stroke: Theme.borderStrong
                    placeholderText: "What you actually do, e.g. build web apps for SMB clients (optional)"
                    stored: Preferences.profileSummary
                    Accessible.name: "What you actually do"
                    onEdited: text => Preferences.profileSummary = text
                }
            }
        }
    }

    SettingsCard {
        FieldSection {
            objectName: "diagnosticsSection"
            Layout.fillWidth: true
            title: "Diagnostics"
            caption: "Send content-free reports when a step fails (e.g. an unreadable AI summary) so problems can be found and fixed. Never includes screen text, prompts, or responses. A report carries an error code, the model name and frame count, the app and OS version, a random identifier of this installation, and the time. Off by default."

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                Switch {
                    id: consent

                    objectName: "diagnosticsSwitch"
                    checkable: false
                    checked: Core.diagnosticsConsent
                    focusPolicy: Qt.StrongFocus
                    padding: 2
                    implicitWidth: 42
                    implicitHeight: 26
                    Accessible.name: "Share anonymous diagnostics"
                    Accessible.onPressAction: clicked()
                    onClicked: Core.setDiagnosticsConsent(!Core.diagnosticsConsent)

                    contentItem: Item {}

                    indicator: Rectangle {
                        implicitWidth: 38
                        implicitHeight: 22
                        x: consent.leftPadding
                        y: consent.topPadding + (consent.availableHeight - height) / 2
                        radius: height / 2
                        color: consent.checked ? Theme.accent : Theme.surfaceHi
                        border.width: consent.visualFocus ? 2 : 0
                        border.color: Theme.borderStrong

                        Rectangle {
                            width: 18
                            height: 18
                            radius: 9
                            x: consent.checked ? parent.width - width - 2 : 2
                            anchors.verticalCenter: parent.verticalCenter
                            color: Theme.onAccent
                        }
                    }
                }

                Text {
                    Layout.fillWidth: true
                    text: "Share anonymous diagnostics"
                    textFormat: Text.PlainText
                    font: Theme.font(13)
                    color: Theme.text

                    TapHandler {
                        onTapped: consent.clicked()
                    }
                }
            }

            Text {
                objectName: "consentNotSaved"
                Layout.fillWidth: true
                Layout.topMargin: 6
                visible: Core.consentNotSaved
                text: "Your diagnostics choice could not be saved; it holds until you quit."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font(12)
                color: Theme.accent
            }
        }
    }

    SettingsCard {
        objectName: "correctionsCard"
        visible: page.rules.length > 0

        FieldSection {
            Layout.fillWidth: true
            title: "Corrections"
            caption: "Rules Tavro learned from your answers and corrections. Remove any that are too broad. A whole terminal or tool marked one category will mislabel unrelated work."

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6

                // The delegate reaches this file's ids, which qmllint of Qt 6.4 cannot follow.
                // qmllint disable unqualified
                Repeater {
                    model: page.rules

                    RowLayout {
                        id: rule

                        required property var modelData

                        objectName: "ruleRow"
                        Layout.fillWidth: true
                        spacing: 8

                        OutsideText {
                            objectName: "ruleMatch"
                            Layout.maximumWidth: 260
                            source: rule.modelData.matchValue
                            elide: Text.ElideMiddle
                            font: Theme.mono(12)
                            color: Theme.text
                        }

                        OutsideText {
                            objectName: "ruleCategory"
                            Layout.maximumWidth: 200
                            source: "→ " + rule.modelData.category
                            font: Theme.font(12)
                            color: Theme.textSubtle
                        }

                        Text {
                            objectName: "ruleBillable"
                            text: rule.modelData.billable ? "billable" : "non-billable"
                            textFormat: Text.PlainText
                            font: Theme.mono(10)
                            color: Theme.textTertiary
                        }

                        Item {
                            Layout.fillWidth: true
                        }

                        Button {
                            id: forgetButton

                            objectName: "forgetButton"
                            focusPolicy: Qt.StrongFocus
                            padding: 3
                            Accessible.name: "Forget this rule"
                            Accessible.onPressAction: clicked()
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            ToolTip.text: "Forget this rule"
                            onClicked: page.forget(rule.modelData.matchValue)

                            contentItem: Icon {
                                name: "trash"
                                size: 14
                                color: forgetButton.hovered ? Theme.text : Theme.textMuted
                            }

                            background: Rectangle {
                                radius: 4
                                color: "transparent"
                                border.width: forgetButton.visualFocus ? 2 : 0
                                border.color: Theme.text
                            }
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
