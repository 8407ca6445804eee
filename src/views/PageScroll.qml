import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The frame of a page: a vertical scroll (its bar always shown unless `scrollBarPolicy` says
// otherwise) holding one column inset 32 on every side, at most `maxWidth` wide, at the
// leading edge, or, when `centred`, in the middle of a window larger than it.
Flickable {
    id: root

    property real maxWidth: 640
    property bool centred: false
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

        x: root.centred ? Math.max(32, (root.width - width) / 2) : 32
        y: root.centred ? Math.max(32, (root.height - implicitHeight) / 2) : 32
        width: Math.max(0, Math.min(root.width - 64, root.maxWidth))
        spacing: 24
    }
}
