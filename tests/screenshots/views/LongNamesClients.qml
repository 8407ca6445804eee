import QtQuick
import Tavro
import "fixtures.js" as F

// The main window at its default size on Clients & Projects, with a client and a project of
// 120 characters: their names are cut, and each card's menu stays within reach.
Item {
    id: root

    readonly property var fake: Core

    width: 1120
    height: 760

    Component.onCompleted: {
        fake.setState("clients", [{ id: 1, name: F.longName, defaultRate: 150, currency: "USD", roundingIncrementMin: 15, roundingMode: "nearest", archived: false }]);
        fake.setState("projects", [{ id: 10, clientId: 1, name: F.longName, billable: true, hourlyRate: 165.5, currency: "USD", archived: false, hints: { appNames: [], domains: [], keywords: [F.longName], repoPaths: ["acme-billing"] } }, { id: 11, clientId: 1, name: "\u202Egnp.exe", billable: false, currency: "USD", archived: false, hints: { appNames: [], domains: [], keywords: [], repoPaths: [] } }]);
        fake.setState("projectTotals", { "10": { ms: 5400000, billableMs: 3600000 } });
        window.active = true;
        F.find(root, "workspace").route = "clients";
    }

    Loader {
        id: window

        anchors.fill: parent
        active: false
        sourceComponent: RootView {}
    }
}
