import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro.Design

// Every shared component with fixture data, as a page would show them.
Rectangle {
    id: root

    readonly property real day: 1748736000000 // 2025-06-01 00:00 UTC
    readonly property var categories: [{
            "category": "Coding",
            "ms": 7800000
        }, {
            "category": "Meetings",
            "ms": 2700000
        }, {
            "category": "Social media",
            "ms": 1200000
        }, {
            "category": "Idle",
            "ms": 900000
        }]
    readonly property var segments: [{
            "startMs": day + 9 * 3600000,
            "endMs": day + 10.5 * 3600000,
            "ms": 5400000,
            "category": "coding",
            "billable": true,
            "title": "Invoice export rounding",
            "detail": "Fixed the half-cent rounding in the PDF totals and added tests for negative lines.",
            "project": "Acme Billing",
            "needsReview": false
        }, {
            "startMs": day + 10.5 * 3600000,
            "endMs": day + 11.25 * 3600000,
            "ms": 2700000,
            "category": "Meetings",
            "billable": false,
            "title": "",
            "detail": "",
            "project": null,
            "needsReview": true
        }, {
            "startMs": day + 11.25 * 3600000,
            "endMs": day + 11.6 * 3600000,
            "ms": 1200000,
            "category": "Social media",
            "billable": false,
            "title": "Reading the timeline",
            "detail": "",
            "project": "",
            "needsReview": false
        }, {
            "startMs": day + 12 * 3600000,
            "endMs": day + 12.25 * 3600000,
            "ms": 900000,
            "category": "Idle",
            "billable": false,
            "title": "Away",
            "detail": "",
            "project": null,
            "needsReview": false
        }]
    readonly property var requests: [{
            "tsMs": day + 9.2 * 3600000,
            "feature": "synthesis",
            "host": "api.openai.com",
            "path": "POST /v1/chat/completions",
            "status": 200,
            "latencyMs": 1834,
            "reqBytes": 14234,
            "respBytes": 2210
        }, {
            "tsMs": day + 9.5 * 3600000,
            "feature": "text",
            "host": "api.openai.com",
            "path": "/v1/chat/completions",
            "status": 0,
            "latencyMs": 30001,
            "reqBytes": 1536,
            "respBytes": 0
        }, {
            "tsMs": day + 10 * 3600000,
            "feature": "synthesis",
            "host": "llm.internal.example.com",
            "path": "post /v1/chat/completions",
            "status": 429,
            "latencyMs": 212,
            "reqBytes": 1048576,
            "respBytes": 312
        }]

    width: 760
    height: column.implicitHeight + 64
    color: Theme.bg

    ColumnLayout {
        id: column

        x: 32
        y: 32
        width: parent.width - 64
        spacing: 24

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            PageHeader {
                Layout.fillWidth: true
                title: "Today"
                subtitle: "Summarizing your work as you go."
            }

            RecordButton {
                Layout.alignment: Qt.AlignTop
                recording: false
            }

            RecordButton {
                Layout.alignment: Qt.AlignTop
                recording: true
            }
        }

        Card {
            Layout.fillWidth: true
            implicitHeight: bar.implicitHeight + 32

            CategoryBar {
                id: bar

                x: 16
                y: 16
                width: parent.width - 32
                categories: root.categories
                total: 12600000
            }
        }

        Column {
            Layout.fillWidth: true

            Repeater {
                model: root.segments.slice().reverse()

                ColumnLayout {
                    required property var modelData
                    required property int index

                    width: parent.width
                    spacing: 0

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        visible: parent.index > 0
                        color: Theme.border
                    }

                    SegmentRow {
                        Layout.fillWidth: true
                        segment: parent.modelData
                    }
                }
            }
        }

        Card {
            Layout.fillWidth: true
            implicitHeight: evidence.implicitHeight + 24
            radius: 10
            fill: Theme.surface2

            ColumnLayout {
                id: evidence

                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true

                    Text {
                        Layout.fillWidth: true
                        text: "Why this"
                        textFormat: Text.PlainText
                        font: Theme.font(12, Font.DemiBold)
                        color: Theme.textSubtle
                    }

                    Chip {
                        text: "measured · review?"
                        fg: Theme.textMuted
                        bg: Qt.rgba(Theme.textMuted.r, Theme.textMuted.g, Theme.textMuted.b, 0.14)
                    }
                }

                FlowLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    Repeater {
                        model: ["category:coding", "project:Acme Billing", "billable", "window:Visual Studio Code — invoice_export.py"]

                        Chip {
                            required property string modelData

                            text: modelData
                        }
                    }
                }
            }
        }

        Card {
            Layout.fillWidth: true
            implicitHeight: log.implicitHeight

            Column {
                id: log

                width: parent.width

                Repeater {
                    model: root.requests

                    LogRow {
                        required property var modelData

                        width: parent.width
                        entry: modelData
                    }
                }
            }
        }

        EmptyCard {
            Layout.fillWidth: true
            message: "No described activity yet. Record a session and it shows up here."
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 24

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 16

                FieldSection {
                    Layout.fillWidth: true
                    title: "Client name"
                    caption: "Shown on invoices."

                    TextField {
                        Layout.fillWidth: true
                        placeholderText: "Acme Inc."
                    }
                }

                ToggleRow {
                    Layout.fillWidth: true
                    title: "Git activity"
                    caption: "Use repository names to match projects."
                    isOn: true
                }

                ToggleRow {
                    Layout.fillWidth: true
                    title: "Calendar"
                    caption: "Read meeting titles from your calendar."
                    isOn: false
                }
            }

            Card {
                Layout.preferredWidth: 220
                Layout.alignment: Qt.AlignTop
                implicitHeight: sidebar.implicitHeight
                radius: 10

                ColumnLayout {
                    id: sidebar

                    width: parent.width
                    spacing: 8

                    SidebarSectionLabel {
                        Layout.leftMargin: 14
                        Layout.topMargin: 12
                        title: "Today"
                    }

                    Repeater {
                        model: [["record.circle", "Record"], ["chart.bar.xaxis", "Overview"], ["person.2", "Clients & Projects"], ["network", "Network Log"]]

                        RowLayout {
                            required property var modelData

                            Layout.leftMargin: 14
                            spacing: 8

                            Icon {
                                name: parent.modelData[0]
                                color: Theme.accent
                                size: 16
                            }

                            Text {
                                text: parent.modelData[1]
                                textFormat: Text.PlainText
                                font: Theme.font(13)
                                color: Theme.text
                            }
                        }
                    }

                    RowLayout {
                        Layout.leftMargin: 14
                        spacing: 8

                        Icon {
                            name: "record.circle.fill"
                            color: Theme.accent
                            size: 16
                        }

                        NumberBadge {
                            count: 3
                        }

                        NumberBadge {
                            count: 72
                        }
                    }

                    PlanFooter {
                        Layout.fillWidth: true
                        plan: "Private by default"
                        note: "Screens stay on this computer; only redacted text is sent."
                    }
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 14

            Repeater {
                model: ["record.circle", "chart.bar.xaxis", "person.2", "doc.text", "chart.pie", "text.alignleft", "cpu", "puzzlepiece", "network", "clock.arrow.circlepath", "gearshape", "wifi", "wifi.slash", "sparkles", "desktopcomputer", "record.circle.fill", "circle.dotted", "stop.fill", "plus", "ellipsis.circle", "trash"]

                Icon {
                    required property string modelData

                    name: modelData
                    color: Theme.textMuted
                    size: 18
                }
            }
        }

        Text {
            Layout.fillWidth: true
            text: "You spent the morning on the Acme invoice export, then a planning call, and a short break."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.narrative(22)
            color: Theme.text
        }
    }
}
