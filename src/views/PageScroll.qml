import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The frame of a page: a vertical scroll (its bar always shown unless `scrollBarPolicy` says
// otherwise) holding one column inset 32 on every side, at most `maxWidth` wide, at the
// leading edge.
Flickable {
    id: root

    property real maxWidth: 640
    property alias scrollBarPolicy: bar.policy
    property alias spacing: column.spacing
    default property alias content: column.data

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 64
    boundsBehavior: Flickable.StopAtBounds

    ScrollBar.vertical: ScrollBar {
        id: bar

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
