import QtQuick
import Tavro

// The Invoices page.
Item {
    width: 800
    height: 320

    Component.onCompleted: {
        page.active = true;
    }

    Loader {
        id: page

        anchors.fill: parent
        active: false

        sourceComponent: InvoicesPage {}
    }
}
