import QtQuick
import Tavro
import "Fixtures.js" as Fixtures

// The Clients & Projects page with three clients.
// The fake core's setResult is unknown to qmllint's Core.
// qmllint disable type
Item {
    width: 900
    height: 1000

    Component.onCompleted: {
        Core.setState("clients", Fixtures.clients);
        Core.setState("projects", Fixtures.projects);
        Core.setState("projectTotals", Fixtures.totals);
        page.active = true;
    }

    Loader {
        id: page

        anchors.fill: parent
        active: false

        sourceComponent: ClientsProjectsPage {}
    }
}
