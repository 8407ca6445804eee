import QtQuick
import Tavro
import "Fixtures.js" as Fixtures

// The History page over a year of recorded weekdays.
// The fake core's setResult is unknown to qmllint's Core.
// qmllint disable type
Item {
    width: 800
    height: 900

    Component.onCompleted: {
        Core.setResult("overview", Fixtures.year());
        page.active = true;
    }

    Loader {
        id: page

        anchors.fill: parent
        active: false

        sourceComponent: HistoryPage {}
    }
}
