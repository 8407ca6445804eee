import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The top of one summary's body: where the narrative came from, the time per category and
// the frames still being analysed. The segment stream below it is the page's list.
ColumnLayout {
    id: root

    // The summary shown, and the live narrative while recording (null otherwise).
    property var summary: ({})
    property var liveNarrative: null
    // The frames still waiting for their text, as the page knows them now.
    property int pending: summary?.pending ?? 0
    // The moment the age of the live narrative is measured from; the page passes the time
    // of the core's last publication, so the age advances with each one.
    property real nowMs: Date.now()

    readonly property bool degraded: summary?.degraded === true
    readonly property string narrative: summary?.narrative ?? ""
    readonly property string narrativeText: degraded ? narrative : liveNarrative ? liveNarrative.text : narrative
    readonly property bool local: (summary?.model ?? "") === "local"
    // A day without segments: the page says so in its empty card, so only the frames still
    // waiting show here.
    readonly property bool empty: (summary?.segments ?? []).length === 0

    spacing: 20

    DegradedNote {
        objectName: "degradedNote"
        Layout.fillWidth: true
        visible: root.degraded && !root.empty
        error: root.summary?.error ?? ""
    }

    Text {
        objectName: "narrative"
        Layout.fillWidth: true
        visible: root.narrativeText !== "" && !root.empty
        text: Format.outside(root.narrativeText)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        lineHeight: 1.15
        font: Theme.narrative(22)
        color: Theme.text
    }

    Provenance {
        objectName: "provenance"
        // Joined to the narrative above it, closer than the blocks of the body.
        Layout.topMargin: -12
        // The empty summary's text is our own fixed line, written by no model and no rollup:
        // it names no source.
        visible: !root.degraded && !root.empty && root.narrativeText !== "" && (root.liveNarrative || (root.summary?.model ?? "") !== "")
        symbol: root.liveNarrative || !root.local ? "sparkles" : "desktopcomputer"
        label: root.liveNarrative ? "AI summary" + ViewText.agoSuffix(root.liveNarrative.atMs, root.nowMs) : root.local ? "On-device live summary" : "AI summary"
    }

    Card {
        objectName: "categoryCard"
        Layout.fillWidth: true
        visible: (root.summary?.categories ?? []).length > 0 && !root.empty
        implicitHeight: bar.implicitHeight + 32

        CategoryBar {
            id: bar

            anchors.fill: parent
            anchors.margins: 16
            categories: root.summary?.categories ?? []
            total: root.summary?.totalMs ?? 0
        }
    }

    Text {
        objectName: "pending"
        visible: text !== ""
        text: ViewText.pendingLine(root.pending)
        textFormat: Text.PlainText
        font: Theme.font(13)
        color: Theme.textSubtle
    }
}
