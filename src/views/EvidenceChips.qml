import QtQuick
import Tavro
import Tavro.Design

// Facts as small chips that wrap onto further rows.
FlowLayout {
    id: root

    property var evidence: []

    spacing: 6

    Repeater {
        model: root.evidence

        Chip {
            required property string modelData

            objectName: "evidenceChip"
            // A chip as wide as its text, or as the card when the text is longer.
            width: Math.min(implicitWidth, parent ? parent.width : 0)
            text: Format.outside(modelData)
            bg: Theme.surfaceHi
        }
    }
}
