pragma Singleton
import QtQuick

// The pages of the main window, in sidebar order, with their sidebar titles, symbols and
// sections, and the QML file of each page in this module.
//
// To plug a page in: add its file to src/views/CMakeLists.txt and name it in its route's
// `page` below (one line).
QtObject {
    readonly property var sections: ["Today", "Billing", "Setup", "Activity"]

    readonly property var all: [
        {
            route: "record",
            title: "Record",
            symbol: "record.circle",
            section: "Today",
            page: "BreakdownView.qml"
        },
        {
            route: "overview",
            title: "Overview",
            symbol: "chart.bar.xaxis",
            section: "Today",
            page: "OverviewPage.qml"
        },
        {
            route: "clients",
            title: "Clients & Projects",
            symbol: "person.2",
            section: "Billing",
            page: "ClientsProjectsPage.qml"
        },
        {
            route: "invoices",
            title: "Invoices",
            symbol: "doc.text",
            section: "Billing",
            page: "InvoicesPage.qml"
        },
        {
            route: "reports",
            title: "Reports",
            symbol: "chart.pie",
            section: "Billing",
            page: "ReportsPage.qml"
        },
        {
            route: "context",
            title: "Context",
            symbol: "text.alignleft",
            section: "Setup",
            page: "ContextView.qml"
        },
        {
            route: "provider",
            title: "AI Provider",
            symbol: "cpu",
            section: "Setup",
            page: "ProviderSettingsPage.qml"
        },
        {
            route: "integrations",
            title: "Integrations",
            symbol: "puzzlepiece",
            section: "Setup",
            page: "IntegrationsPage.qml"
        },
        {
            route: "networkLog",
            title: "Network Log",
            symbol: "network",
            section: "Activity",
            page: "NetworkLogView.qml"
        },
        {
            route: "history",
            title: "History",
            symbol: "clock.arrow.circlepath",
            section: "Activity",
            page: "HistoryPage.qml"
        }
    ]

    function indexOf(route: string): int {
        return all.findIndex(r => r.route === route);
    }

    // The page's URL, or "" for a route this window does not know.
    function pageUrl(route: string): string {
        const i = indexOf(route);
        return i < 0 ? "" : "qrc:/Tavro/" + all[i].page;
    }
}
