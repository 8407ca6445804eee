import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The year's totals of active and idle time and active days, and a recap of today (what
// got done, the next step) that the model writes when asked. The recap lives as long as
// the page; the totals load when it is built.
Item {
    id: root

    property var stats: null
    // The last recap written here: {done: [...], next?, error?}; null before the first.
    property var recap: null
    property bool generating: false
    property int overviewToken: -1
    property int recapToken: -1

    function reload() {
        const now = Math.floor(Date.now() / 1000) * 1000;
        overviewToken = Core.overview(Format.startOfYearMs(), now, null);
    }

    function generate() {
        if (generating)
            return;
        generating = true;
        const now = Math.floor(Date.now() / 1000) * 1000;
        recapToken = Core.generateRecap(Format.startOfTodayMs(), now);
    }

    Component.onCompleted: reload()

    Connections {
        function onOverviewReady(token, overview) {
            if (token === root.overviewToken)
                root.stats = overview;
        }

        function onRecapReady(token, recap) {
            if (token !== root.recapToken)
                return;
            root.recap = recap;
            root.generating = false;
        }

        target: Core
    }

    PageScroll {
        anchors.fill: parent
        maxWidth: 720
        scrollBarPolicy: ScrollBar.AsNeeded
        spacing: 24

        PageHeader {
            Layout.fillWidth: true
            title: "Reports"
            subtitle: "Totals for the year, and a recap of today."
        }

        RowLayout {
            objectName: "stats"
            Layout.fillWidth: true
            visible: (root.stats?.totalActiveMs ?? 0) >= 1
            spacing: 12

            StatCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                value: Format.dur(root.stats?.totalActiveMs ?? 0)
                label: "Active this year"
            }

            StatCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                value: String(root.stats?.activeDays ?? 0)
                label: (root.stats?.activeDays ?? 0) === 1 ? "Active day" : "Active days"
            }

            StatCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                value: Format.dur(root.stats?.idleMs ?? 0)
                label: "Idle"
            }
        }

        EmptyCard {
            objectName: "emptyCard"
            Layout.fillWidth: true
            visible: (root.stats?.totalActiveMs ?? 0) < 1
            message: "No activity yet. Totals appear once you've recorded a session."
        }

        Card {
            Layout.fillWidth: true
            implicitHeight: recapColumn.implicitHeight + 40
            radius: 16

            ColumnLayout {
                id: recapColumn

                anchors.fill: parent
                anchors.margins: 20
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true

                    Text {
                        Layout.fillWidth: true
                        text: "TODAY'S RECAP"
                        textFormat: Text.PlainText
                        font: Theme.font(13, Font.DemiBold)
                        color: Theme.textSubtle
                    }

                    AbstractButton {
                        id: generateButton

                        objectName: "generateButton"
                        enabled: !root.generating
                        focusPolicy: Qt.StrongFocus
                        leftPadding: 14
                        rightPadding: 14
                        topPadding: 7
                        bottomPadding: 7
                        text: root.generating ? "Generating…" : "Generate recap"
                        Accessible.onPressAction: if (enabled)
                            clicked()
                        onClicked: root.generate()

                        contentItem: Text {
                            text: generateButton.text
                            textFormat: Text.PlainText
                            font: Theme.font(13, Font.DemiBold)
                            color: Theme.text
                            opacity: generateButton.enabled ? 1 : 0.6
                        }

                        background: Rectangle {
                            radius: height / 2
                            color: Theme.surface2
                            border.width: generateButton.visualFocus ? 2 : 0
                            border.color: Theme.borderStrong
                        }
                    }
                }

                Text {
                    objectName: "recapNote"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: {
                        const r = root.recap;
                        if (!r)
                            return "";
                        if (r.error)
                            return "Couldn't write a recap: " + r.error;
                        if ((r.done ?? []).length === 0 && !r.next)
                            return "Nothing to recap yet.";
                        return "";
                    }
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font(13)
                    color: Theme.textSubtle
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: root.recap !== null && !root.recap.error
                    spacing: 8

                    Repeater {
                        model: root.recap && !root.recap.error ? (root.recap.done ?? []).map(t => ({
                                    "mark": "✓",
                                    "text": t
                                })).concat(root.recap.next ? [{
                                        "mark": "→",
                                        "text": root.recap.next
                                    }] : []) : []

                        delegate: RowLayout {
                            id: item

                            required property var modelData

                            objectName: "recapItem"
                            Layout.fillWidth: true
                            spacing: 8

                            Text {
                                objectName: "recapMark"
                                Layout.alignment: Qt.AlignTop
                                text: item.modelData.mark
                                textFormat: Text.PlainText
                                font: Theme.font(14)
                                color: item.modelData.mark === "✓" ? Theme.ok : Theme.accent
                            }

                            Text {
                                objectName: "recapText"
                                Layout.fillWidth: true
                                text: Format.outside(item.modelData.text)
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: Theme.font(14)
                                color: Theme.text
                            }
                        }
                    }
                }
            }
        }
    }
}
