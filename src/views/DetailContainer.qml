import QtQuick
import Tavro
import Tavro.Design

// The page of a route (Routes.qml names each route's page), built anew each time the
// route is chosen, so a page starts from its initial state on every visit.
Rectangle {
    id: root

    property string route: "record"

    color: Theme.bg

    // A new instance even when the same page comes back.
    onRouteChanged: {
        page.active = false;
        page.active = true;
    }

    Loader {
        id: page

        objectName: "page"
        anchors.fill: parent
        focus: true
        source: Routes.pageUrl(root.route)
    }
}
