import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// A page whose view is not part of this build yet: its title and a plain note.
Item {
    id: root

    property string title

    ColumnLayout {
        x: 32
        y: 32
        width: Math.min(root.width - 64, 760)
        spacing: 24

        PageHeader {
            Layout.fillWidth: true
            title: root.title
        }

        EmptyCard {
            Layout.fillWidth: true
            message: "This page is not available in this version of Tavro yet."
        }
    }
}
