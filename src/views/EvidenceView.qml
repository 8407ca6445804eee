import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// A "Why this" card for a work block or a segment: a title, an optional detail and the
// evidence as chips. Set `title`, `detail` and `evidence` directly, or give a `block` or a
// `segment` to take them from.
Card {
    id: root

    property string title
    property string detail
    property var evidence: []
    property var block: null
    property var segment: null

    radius: 10
    fill: Theme.surface2
    implicitHeight: column.implicitHeight + 24

    onBlockChanged: if (block) {
        title = (block.summary ?? "") !== "" ? block.summary : "Block";
        detail = "";
        evidence = block.evidence ?? [];
    }
    onSegmentChanged: if (segment) {
        title = "Why this";
        detail = segment.detail ?? "";
        evidence = ViewText.segmentChips(segment);
    }

    ColumnLayout {
        id: column

        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        Text {
            objectName: "evidenceTitle"
            Layout.fillWidth: true
            text: Format.outside(root.title)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font(12, Font.DemiBold)
            color: Theme.textSubtle
        }

        Text {
            objectName: "evidenceDetail"
            Layout.fillWidth: true
            visible: root.detail !== ""
            text: Format.outside(root.detail)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font(13)
            color: Theme.text
        }

        EvidenceChips {
            Layout.fillWidth: true
            visible: root.evidence.length > 0
            evidence: root.evidence
        }

        Text {
            objectName: "noEvidence"
            visible: root.evidence.length === 0
            text: "No evidence recorded."
            textFormat: Text.PlainText
            font: Theme.font(12)
            color: Theme.textTertiary
        }
    }
}
