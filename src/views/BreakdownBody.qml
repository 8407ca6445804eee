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
    // The moment the age of the live narrative is measured from; the page passes the time
    // of the core's last publication, so the age advances with each one.
    property real nowMs: Date.now()

    readonly property bool degraded: summary?.degraded === true
    readonly property string narrative: summary?.narrative ?? ""
    readonly property string narrativeText: degraded ? narrative : liveNarrative ? liveNarrative.text : narrative
    readonly property bool local: (summary?.model ?? "") === "local"

    spacing: 20

    DegradedNote {
        objectName: "degradedNote"
        Layout.fillWidth: true
        visible: root.degraded
        error: root.summary?.error ?? ""
    }

    Text {
        objectName: "narrative"
        Layout.fillWidth: true
        visible: root.narrativeText !== ""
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
        visible: !root.degraded && root.narrativeText !== "" && (root.liveNarrative || (root.summary?.model ?? "") !== "")
        symbol: root.liveNarrative || !root.local ? "sparkles" : "desktopcomputer"
        label: root.liveNarrative ? "AI summary" + ViewText.agoSuffix(root.liveNarrative.atMs, root.nowMs) : root.local ? "On-device live summary" : "AI summary"
    }

    Card {
        objectName: "categoryCard"
        Layout.fillWidth: true
        visible: (root.summary?.categories ?? []).length > 0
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
        text: ViewText.pendingLine(root.summary?.pending ?? 0)
        textFormat: Text.PlainText
        font: Theme.font(13)
        color: Theme.textSubtle
    }

    Text {
        objectName: "noActivity"
        visible: (root.summary?.segments ?? []).length === 0
        text: "No described activity yet."
        textFormat: Text.PlainText
        font: Theme.font(14)
        color: Theme.textSubtle
    }
}
