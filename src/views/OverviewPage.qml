import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The current year at a glance: active time, active days, the busiest day, idle time, a
// heat map of every day, the repositories worked in and the applications used most. A
// repository chosen in the list filters everything but that list; choosing it again,
// "All activity" or "Clear" removes the filter. Loads when built and whenever the
// selection changes; it only reads.
Item {
    id: root

    // The statistics of the last load (an Overview); null before the first one answered.
    property var stats: null
    // The repository that filters the statistics; null for none. The reload follows this
    // value itself, so any repository name, whatever its text, reloads when chosen.
    property var selected: null
    property bool loading: true
    readonly property int year: new Date().getFullYear()
    readonly property bool hasData: stats !== null && (stats.totalActiveMs !== 0 || (stats.calendar ?? []).length > 0 || (stats.projects ?? []).length > 0)
    readonly property real maxProject: Math.max(1, ...(stats?.projects ?? []).map(p => p.activeMs))
    property int token: -1

    function reload() {
        loading = true;
        const now = Math.floor(Date.now() / 1000) * 1000;
        token = Core.overview(Format.startOfYearMs(), now, selected);
    }

    function toggle(name) {
        selected = selected === name ? null : name;
    }

    onSelectedChanged: reload()
    Component.onCompleted: reload()

    Connections {
        function onOverviewReady(token, overview) {
            if (token !== root.token)
                return;
            root.stats = overview;
            root.loading = false;
        }

        target: Core
    }

    PageScroll {
        anchors.fill: parent
        maxWidth: 780
        scrollBarPolicy: ScrollBar.AsNeeded
        spacing: 24

        PageHeader {
            Layout.fillWidth: true
            title: "Overview"
            subtitle: "Where your " + root.year + " went, day by day."
        }

        Text {
            objectName: "loadingText"
            visible: root.loading && root.stats === null
            text: "Loading your year…"
            textFormat: Text.PlainText
            font: Theme.font(14)
            color: Theme.textSubtle
        }

        EmptyCard {
            objectName: "emptyCard"
            Layout.fillWidth: true
            visible: root.stats !== null && !root.hasData
            message: "No activity yet. Record a session and your " + root.year + " shows up here, day by day."
        }

        ColumnLayout {
            objectName: "statistics"
            Layout.fillWidth: true
            visible: root.hasData
            spacing: 24

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                StatCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    value: Format.dur(root.stats?.totalActiveMs ?? 0)
                    label: "Active time"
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
                    value: (root.stats?.busiestMs ?? 0) < 1 ? "-" : Format.dur(root.stats.busiestMs)
                    label: root.stats?.busiestDate ? "Busiest · " + root.stats.busiestDate : "Busiest day"
                }

                StatCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    value: Format.dur(root.stats?.idleMs ?? 0)
                    label: "Idle"
                }
            }

            Text {
                objectName: "factLine"
                Layout.fillWidth: true
                text: {
                    const days = root.stats?.activeDays ?? 0;
                    return "You've logged " + Format.dur(root.stats?.totalActiveMs ?? 0) + " across " + days + " active day" + (days === 1 ? "" : "s") + " this year" + (root.selected !== null ? " on " + root.selected : "") + ".";
                }
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font(14)
                color: Theme.textMuted
            }

            Card {
                Layout.fillWidth: true
                implicitHeight: heat.implicitHeight + 32

                ColumnLayout {
                    id: heat

                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10

                    RowLayout {
                        Layout.fillWidth: true

                        Text {
                            objectName: "heatTitle"
                            Layout.fillWidth: true
                            text: (root.year + " activity").toUpperCase()
                            textFormat: Text.PlainText
                            font: Theme.font(13, Font.DemiBold)
                            color: Theme.textSubtle
                        }

                        Text {
                            objectName: "heatSelected"
                            visible: root.selected !== null
                            text: root.selected ?? ""
                            textFormat: Text.PlainText
                            font: Theme.font(13)
                            color: Theme.textTertiary
                        }
                    }

                    Flickable {
                        Layout.fillWidth: true
                        implicitHeight: grid.implicitHeight
                        contentWidth: grid.implicitWidth
                        contentHeight: grid.implicitHeight
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true

                        Row {
                            id: grid

                            objectName: "heatGrid"
                            spacing: 2

                            Repeater {
                                model: root.stats ? HeatMap.columns(root.year, root.stats.calendar ?? [], HeatMap.today()) : []

                                delegate: Column {
                                    id: heatColumn

                                    required property var modelData

                                    spacing: 2

                                    Repeater {
                                        model: heatColumn.modelData.cells

                                        delegate: HeatSquare {
                                            required property var modelData

                                            level: modelData.level
                                            isVoid: modelData.isVoid
                                        }
                                    }
                                }
                            }
                        }
                    }

                    Row {
                        spacing: 4

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Less"
                            textFormat: Text.PlainText
                            font: Theme.font(12)
                            color: Theme.textTertiary
                        }

                        Repeater {
                            model: 5

                            delegate: HeatSquare {
                                required property int index

                                anchors.verticalCenter: parent.verticalCenter
                                level: index
                            }
                        }

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "More"
                            textFormat: Text.PlainText
                            font: Theme.font(12)
                            color: Theme.textTertiary
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10

                RowLayout {
                    Layout.fillWidth: true

                    Text {
                        Layout.fillWidth: true
                        text: "PROJECTS"
                        textFormat: Text.PlainText
                        font: Theme.font(13, Font.DemiBold)
                        color: Theme.textSubtle
                    }

                    AbstractButton {
                        id: clearButton

                        objectName: "clearButton"
                        visible: root.selected !== null
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: "Clear · all activity"
                        Accessible.onPressAction: clicked()
                        onClicked: root.selected = null

                        contentItem: Text {
                            text: "Clear · all activity"
                            textFormat: Text.PlainText
                            font: Theme.font(13)
                            color: clearButton.hovered ? Theme.text : Theme.textSubtle
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    RepoRow {
                        objectName: "repoRow"
                        Layout.fillWidth: true
                        name: "All activity"
                        active: root.selected === null
                        onClicked: root.selected = null
                    }

                    // Delegates reach this file's ids, which qmllint of Qt 6.4 cannot follow.
                    // qmllint disable unqualified
                    Repeater {
                        model: root.stats?.projects ?? []

                        delegate: RepoRow {
                            required property var modelData

                            objectName: "repoRow"
                            Layout.fillWidth: true
                            name: modelData.name
                            value: Format.dur(modelData.activeMs) + " · " + modelData.days + "d"
                            ratio: modelData.activeMs / root.maxProject
                            active: root.selected === modelData.name
                            onClicked: root.toggle(modelData.name)
                        }
                    }
                    // qmllint enable unqualified
                }
            }

            ColumnLayout {
                objectName: "appList"
                Layout.fillWidth: true
                visible: (root.stats?.apps ?? []).length > 0
                spacing: 12

                Text {
                    text: "TOP APPS"
                    textFormat: Text.PlainText
                    font: Theme.font(13, Font.DemiBold)
                    color: Theme.textSubtle
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    Repeater {
                        model: root.stats?.apps ?? []

                        delegate: ColumnLayout {
                            id: appEntry

                            required property var modelData
                            required property int index

                            Layout.fillWidth: true
                            spacing: 0

                            Rectangle {
                                Layout.fillWidth: true
                                visible: appEntry.index > 0
                                implicitHeight: 1
                                color: Theme.border
                            }

                            RowLayout {
                                Layout.fillWidth: true
                                Layout.topMargin: 8
                                Layout.bottomMargin: 8

                                OutsideText {
                                    objectName: "appName"
                                    Layout.fillWidth: true
                                    source: appEntry.modelData.name
                                    font: Theme.font(14)
                                    color: Theme.text
                                }

                                Text {
                                    objectName: "appTime"
                                    text: Format.dur(appEntry.modelData.activeMs)
                                    textFormat: Text.PlainText
                                    font: Theme.font(13)
                                    color: Theme.textSubtle
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
