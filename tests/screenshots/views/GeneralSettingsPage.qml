import QtQuick
import Tavro

// The General settings tab with a profile, consent given and two learned rules.
Item {
    // The fake core of the screenshots, with the setters the interface does not have.
    readonly property var fake: Core

    width: 680
    height: 900

    Component.onCompleted: {
        fake.setState("profileRole", "a freelance software engineer");
        fake.setState("profileSummary", "");
        fake.setState("diagnosticsConsent", true);
        fake.setState("editableRules", [
            {
                matchValue: "slack",
                category: "communication",
                billable: true
            },
            {
                matchValue: "youtube.com",
                category: "leisure",
                billable: false
            }
        ]);
        page.active = true;
    }

    Loader {
        id: page

        anchors.fill: parent
        active: false
        sourceComponent: GeneralSettingsPage {}
    }
}
