import QtQuick
import Tavro

// The Integrations page with its two switches.
Item {
    width: 800
    height: 420

    Component.onCompleted: {
        page.active = true;
    }

    Loader {
        id: page

        anchors.fill: parent
        active: false

        sourceComponent: IntegrationsPage {}
    }
}
