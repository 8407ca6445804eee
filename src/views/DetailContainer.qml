import QtQuick
import Tavro
import Tavro.Design

// The page of a route (Routes.qml names each route's page), built anew each time the
// route is chosen, so a page starts from its initial state on every visit. A route whose
// page this build lacks shows a placeholder with the route's title.
Rectangle {
    id: root

    property string route: "record"
    readonly property string pageUrl: Routes.pageUrl(route)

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
        source: root.pageUrl !== "" ? root.pageUrl : "qrc:/Tavro/PendingPage.qml"
    }

    Binding {
        target: page.item
        property: "title"
        value: Routes.title(root.route)
        when: root.pageUrl === "" && page.item !== null
    }
}
