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

            text: modelData
            fg: Theme.textMuted
            bg: Theme.surfaceHi
        }
    }
}
