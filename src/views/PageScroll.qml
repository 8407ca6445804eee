import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The frame of a settings-side page: a vertical scroll with its bar always shown, holding one
// column inset 32 on every side, at most `maxWidth` wide, at the leading edge.
Flickable {
    id: root

    property real maxWidth: 640
    property alias spacing: column.spacing
    default property alias content: column.data

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 64
    boundsBehavior: Flickable.StopAtBounds

    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AlwaysOn
    }

    ColumnLayout {
        id: column

        x: 32
        y: 32
        width: Math.max(0, Math.min(root.width - 64, root.maxWidth))
        spacing: 24
    }
}
