import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro.Design

// A header and an empty card: invoices are drafted from approved billable blocks.
Item {
    id: root

    PageScroll {
        anchors.fill: parent
        maxWidth: 720
        scrollBarPolicy: ScrollBar.AsNeeded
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
