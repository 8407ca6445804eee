import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// Every day of the current year with active time, most recent first, each with a square
// that ranks it against the busiest listed day. Loads when built; it only reads.
Item {
    id: root

    property var stats: null
    property bool loading: true
    property int token: -1

    function reload() {
        loading = true;
        const now = Math.floor(Date.now() / 1000) * 1000;
        token = Core.overview(Format.startOfYearMs(), now, null);
    }

    Component.onCompleted: reload()

    DayListModel {
        id: days

        calendar: root.stats?.calendar ?? []
    }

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
        maxWidth: 640
        scrollBarPolicy: ScrollBar.AsNeeded
        spacing: 20

        PageHeader {
            Layout.fillWidth: true
            title: "History"
            subtitle: "Every day you recorded, most recent first."
        }

        Text {
            objectName: "loadingText"
            visible: root.loading && root.stats === null
            text: "Loading…"
            textFormat: Text.PlainText
            font: Theme.font(14)
            color: Theme.textSubtle
        }

        Card {
            objectName: "dayList"
            Layout.fillWidth: true
            visible: days.count > 0
            implicitHeight: list.implicitHeight

            Column {
                id: list

                width: parent.width

                Repeater {
                    model: days

                    delegate: Column {
                        id: entry

                        required property int index
                        required property string date
                        required property real activeMs
                        required property int level

                        width: parent ? parent.width : 0

                        Rectangle {
                            visible: entry.index > 0
                            width: parent.width
                            height: 1
                            color: Theme.border
                        }

                        Item {
                            objectName: "dayRow"
                            width: parent.width
                            implicitHeight: dayRow.implicitHeight + 24

                            RowLayout {
                                id: dayRow

                                anchors.fill: parent
                                anchors.leftMargin: 14
                                anchors.rightMargin: 14
                                anchors.topMargin: 12
                                anchors.bottomMargin: 12
                                spacing: 12

                                Rectangle {
                                    objectName: "daySquare"
                                    implicitWidth: 12
                                    implicitHeight: 12
                                    radius: 3
                                    color: Theme.rules.heatColor(entry.level)
                                }

                                Text {
                                    objectName: "dayDate"
                                    Layout.fillWidth: true
                                    text: entry.date
                                    textFormat: Text.PlainText
                                    font: Theme.mono(13)
                                    color: Theme.text
                                }

                                Text {
                                    objectName: "dayTime"
                                    text: Format.dur(entry.activeMs)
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

        EmptyCard {
            objectName: "emptyCard"
            Layout.fillWidth: true
            visible: !(root.loading && root.stats === null) && days.count === 0
            message: "No recorded days yet. Start a session and your history builds here."
        }
    }
}
