import QtQuick
import Tavro

// The AI Provider page on an own endpoint over plain http, with a key stored.
Item {
    // The fake core of the screenshots, with the setters the interface does not have.
    readonly property var fake: Core

    width: 720
    height: 640

    Component.onCompleted: {
        fake.setState("providerSettings", {
            mode: "byo_endpoint",
            byokBaseUrl: "http://192.168.1.20:8080/v1",
            hasKey: true
        });
        page.active = true;
    }

    Loader {
        id: page

        anchors.fill: parent
        active: false
        sourceComponent: ProviderSettingsPage {}
    }
}
