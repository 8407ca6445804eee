import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// "Why this": who decided a segment's category, its facts, and the frames captured during
// it. The evidence is read off the GUI thread each time the segment's span or model
// changes; the previous evidence stays until the new one arrives.
Card {
    id: root

    property var segment: ({})
    property real endMs: 0
    property string model
    // The loaded evidence {decider, review, frames}; null until the first answer.
    property var ev: null
    property int request: -1
    property string requestedKey

    readonly property string key: (segment.startMs ?? 0) + "-" + endMs + "-" + model
    readonly property var frames: ev ? ev.frames ?? [] : []

    function load() {
        if (root.key === root.requestedKey)
            return;
        root.requestedKey = root.key;
        root.request = Core.segmentEvidence(root.segment, root.endMs, root.model);
    }

    radius: 10
    fill: Theme.surface2
    implicitHeight: column.implicitHeight + 24
    onKeyChanged: load()
    Component.onCompleted: load()

    Connections {
        target: Core

        function onEvidenceReady(token, evidence) {
            if (token === root.request)
                root.ev = evidence;
        }
    }

    ColumnLayout {
        id: column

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
                color: Theme.textMuted
            }

            Chip {
                objectName: "deciderChip"
                readonly property string tone: ViewText.deciderTone(root.ev)
                readonly property color toneColor: tone === "ok" ? Theme.ok : tone === "accent" ? Theme.accent : Theme.textMuted

                text: ViewText.deciderText(root.ev, root.segment.needsReview === true)
                // The tone is the capsule's tint: as text on the card, the accent read at
                // 2:1 in the dark appearance.
                fg: Theme.text
                bg: Qt.rgba(toneColor.r, toneColor.g, toneColor.b, 0.22)
            }
        }

        EvidenceChips {
            objectName: "chips"
            Layout.fillWidth: true
            evidence: ViewText.segmentChips(root.segment)
        }

        Text {
            objectName: "capturedCaption"
            Layout.topMargin: 2
            visible: root.frames.length > 0
            text: "Captured evidence"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            font: Theme.mono(10)
            color: Theme.textMuted
        }

        Repeater {
            model: root.frames

            EvidenceFrame {
                Layout.fillWidth: true
            }
        }

        Text {
            objectName: "noFrames"
            visible: root.ev !== null && root.frames.length === 0
            text: "No frames captured for this range."
            textFormat: Text.PlainText
            font: Theme.font(12)
            color: Theme.textMuted
        }
    }
}
