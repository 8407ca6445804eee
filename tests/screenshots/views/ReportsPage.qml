import QtQuick
import Tavro
import "Fixtures.js" as Fixtures

// The Reports page with the year's totals.
// The fake core's setResult is unknown to qmllint's Core.
// qmllint disable type
Item {
    width: 900
    height: 600

    Component.onCompleted: {
        Core.setResult("overview", Fixtures.year());
        page.active = true;
    }

    Loader {
        id: page

        anchors.fill: parent
        active: false

        sourceComponent: ReportsPage {}
    }
}
