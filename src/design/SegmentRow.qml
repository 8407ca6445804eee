import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro.Design

// One segment of the day. `segment` holds the segment's fields: startMs, endMs, ms,
// category, billable, title, detail, project (absent or empty for none), needsReview.
// The whole row is a button; the page decides what a click does.
AbstractButton {
    id: root

    property var segment: ({})
    readonly property bool hasProject: (segment.project ?? "") !== ""
    // The first text baseline of the row, which the other columns line up with.
    readonly property real firstBaseline: titleText.baselineOffset
    // The most the project's name may take of the row.
    readonly property real projectRoom: Math.max(duration.implicitWidth, availableWidth / 4)

    topPadding: 12
    bottomPadding: 12
    focusPolicy: Qt.StrongFocus
    Accessible.onPressAction: if (enabled)
        clicked()
    hoverEnabled: true
    Accessible.name: titleText.text

    background: Rectangle {
        radius: 6
        color: root.hovered ? Theme.surface2 : "transparent"
        opacity: 0.6
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.borderStrong
    }

    // The row is a child rather than the contentItem: a deferred contentItem cannot hold ids.
    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    implicitHeight: row.implicitHeight + topPadding + bottomPadding
    contentItem: Item {
    }

    RowLayout {
        id: row

        x: root.leftPadding
        y: root.topPadding
        width: root.availableWidth
        spacing: 12

        Rectangle {
            objectName: "dot"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: root.firstBaseline - 3 - height / 2
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: Theme.rules.tone(root.segment.category ?? "", root.segment.billable)
        }

        Text {
            objectName: "time"
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: root.firstBaseline - baselineOffset
            Layout.preferredWidth: 46
            text: Format.clock(root.segment.startMs ?? 0)
            textFormat: Text.PlainText
            font: Theme.mono(13)
            color: Theme.textSubtle
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 3

            Item {
                Layout.fillWidth: true
                implicitHeight: titleText.implicitHeight

                OutsideText {
                    id: titleText

                    objectName: "title"
                    width: Math.min(implicitWidth, parent.width - (review.visible ? review.width + 6 : 0))
                    source: Format.segmentTitle(root.segment.title ?? "", root.segment.category ?? "")
                    font: Theme.font(15, Font.Medium)
                    color: Theme.text
                }

                Chip {
                    id: review

                    objectName: "review"
                    x: titleText.width + 6
                    anchors.baseline: titleText.baseline
                    visible: root.segment.needsReview === true
                    text: "review?"
                    fg: Theme.text
                    bg: Theme.accentSoft
                }
            }

            OutsideText {
                objectName: "detail"
                Layout.fillWidth: true
                visible: text !== ""
                source: root.segment.detail ?? ""
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.font(13)
                color: Theme.textSubtle
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop | Qt.AlignRight
            Layout.topMargin: root.firstBaseline - (root.hasProject ? project.baselineOffset : duration.baselineOffset)
            // A long project name is cut here rather than pushed over the title.
            Layout.maximumWidth: root.projectRoom
            spacing: 3

            OutsideText {
                id: project

                objectName: "project"
                Layout.alignment: Qt.AlignRight
                Layout.maximumWidth: root.projectRoom
                visible: root.hasProject
                source: root.segment.project ?? ""
                font: Theme.font(12)
                color: Theme.textTertiary
            }

            Text {
                id: duration

                objectName: "duration"
                Layout.alignment: Qt.AlignRight
                text: Format.dur(root.segment.ms ?? 0)
                textFormat: Text.PlainText
                font: Theme.font(13)
                color: Theme.textSubtle
            }
        }
    }
}
