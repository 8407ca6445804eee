import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// Every request of this run, newest first, copied from the core's in-memory log every 2 s
// while the page is on screen. Clear hides what was logged so far from this page only: the
// log itself and the page in the other window keep every entry.
PageScroll {
    id: page

    objectName: "networkLogPage"

    // The last copy of the log, oldest first.
    property var log: []
    // Entries completed at or before this time (ms since the epoch) are hidden.
    property real clearedBefore: 0
    readonly property var rows: PageRules.visibleRequests(log, clearedBefore)
    property alias connectionsOpen: disclosureToggle.checked

    maxWidth: 760
    spacing: 20

    function reload() {
        page.log = Core.networkLog();
    }

    function clear() {
        page.clearedBefore = Date.now();
    }

    Timer {
        interval: 2000
        repeat: true
        triggeredOnStart: true
        running: page.visible && page.WindowPresence.onScreen
        onTriggered: page.reload()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        PageHeader {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            title: "Network Log"
            subtitle: "Every network request this app makes. Cleared when the app quits."
        }

        Button {
            id: clearButton

            objectName: "clearButton"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 6
            text: "Clear"
            focusPolicy: Qt.StrongFocus
            padding: 2
            Accessible.onPressAction: clicked()
            onClicked: page.clear()

            contentItem: Text {
                text: clearButton.text
                textFormat: Text.PlainText
                font: Theme.font(13, Font.DemiBold)
                color: Theme.accent
                opacity: clearButton.down ? 0.7 : 1
            }

            background: Rectangle {
                radius: 4
                color: "transparent"
                border.width: clearButton.visualFocus ? 2 : 0
                border.color: Theme.text
            }
        }
    }

    EmptyCard {
        objectName: "emptyCard"
        Layout.fillWidth: true
        visible: page.rows.length === 0
        message: "No requests yet. Synthesis and attribution calls will appear here."
    }

    Card {
        objectName: "requestList"
        Layout.fillWidth: true
        Layout.preferredHeight: requests.implicitHeight + 8
        visible: page.rows.length > 0

        Column {
            id: requests

            x: 4
            y: 4
            width: parent.width - 8

            // The delegate reaches this file's ids, which qmllint of Qt 6.4 cannot follow.
            // qmllint disable unqualified
            Repeater {
                model: page.rows

                Column {
                    id: item

                    required property var modelData
                    required property int index

                    width: requests.width

                    Rectangle {
                        width: parent.width
                        height: 1
                        visible: item.index > 0
                        color: Theme.border
                    }

                    LogRow {
                        objectName: "logRow"
                        width: parent.width
                        entry: item.modelData
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    Card {
        objectName: "connections"
        Layout.fillWidth: true
        Layout.preferredHeight: disclosure.implicitHeight + 32

        ColumnLayout {
            id: disclosure

            x: 16
            y: 16
            width: parent.width - 32
            spacing: 0

            Button {
                id: disclosureToggle

                objectName: "connectionsToggle"
                Layout.fillWidth: true
                checkable: true
                checked: false
                focusPolicy: Qt.StrongFocus
                padding: 0
                text: "Where this app connects"
                Accessible.role: Accessible.ButtonDropDown
                Accessible.onPressAction: toggle()

                contentItem: RowLayout {
                    spacing: 6

                    Text {
                        text: "›"
                        textFormat: Text.PlainText
                        font: Theme.font(15, Font.DemiBold)
                        color: Theme.textSubtle
                        rotation: disclosureToggle.checked ? 90 : 0
                        Layout.preferredWidth: 10
                        horizontalAlignment: Text.AlignHCenter
                    }

                    Text {
                        Layout.fillWidth: true
                        text: disclosureToggle.text
                        textFormat: Text.PlainText
                        font: Theme.font(14, Font.DemiBold)
                        color: Theme.text
                    }
                }

                background: Rectangle {
                    radius: 4
                    color: "transparent"
                    border.width: disclosureToggle.visualFocus ? 2 : 0
                    border.color: Theme.text
                }
            }

            ColumnLayout {
                objectName: "connectionLines"
                Layout.fillWidth: true
                Layout.topMargin: 12
                visible: disclosureToggle.checked
                spacing: 14

                Repeater {
                    // A build without a hosted service never reaches the proxy.
                    model: (Core.hostedServiceConfigured() ? [
                            {
                                name: "Tavro proxy",
                                detail: "AI summaries & attribution on the free tier."
                            }
                        ] : []).concat([
                        {
                            name: "openrouter.ai",
                            detail: "Only with your own key (BYOK)."
                        },
                        {
                            name: "Your custom endpoint",
                            detail: "Only if configured in AI Provider."
                        }
                    ])

                    ColumnLayout {
                        id: line

                        required property var modelData

                        objectName: "connectionLine"
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            Layout.fillWidth: true
                            text: line.modelData.name
                            textFormat: Text.PlainText
                            font: Theme.font(13, Font.DemiBold)
                            color: Theme.text
                        }

                        Text {
                            Layout.fillWidth: true
                            text: line.modelData.detail
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.font(12)
                            color: Theme.textSubtle
                        }
                    }
                }

                Text {
                    objectName: "footnote"
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    text: "Verifiable with a network monitor such as OpenSnitch."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font(12)
                    color: Theme.textTertiary
                }
            }
        }
    }
}
