import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro.Design

// A header and an empty card: invoices are drafted from approved billable blocks.
Item {
    id: root

    Flickable {
        id: flick

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 64
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            x: 32
            y: 32
            width: Math.min(flick.width - 64, 720)
            spacing: 20

            PageHeader {
                Layout.fillWidth: true
                title: "Invoices"
                subtitle: "Draft, send, and reconcile billed periods."
            }

            EmptyCard {
                objectName: "emptyCard"
                Layout.fillWidth: true
                message: "No invoices yet. Approve billable blocks, then draft an invoice for a client period."
            }
        }
    }
}
