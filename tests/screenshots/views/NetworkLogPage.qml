import QtQuick
import Tavro

// The Network Log page with a run's requests, the connection list opened.
Item {
    // The fake core of the screenshots, with the setters the interface does not have.
    readonly property var fake: Core

    readonly property real day: 1748736000000 // 2025-06-01 00:00 UTC

    width: 860
    height: 720

    function entry(minute, feature, host, path, status, latency, up, down) {
        return {
            tsMs: day + 9 * 3600000 + minute * 60000,
            feature: feature,
            host: host,
            path: path,
            status: status,
            latencyMs: latency,
            reqBytes: up,
            respBytes: down
        };
    }

    Component.onCompleted: {
        fake.setResult("networkLog", [entry(2, "synthesis", "127.0.0.1", "/v1/chat/completions", 200, 1840, 14820, 2310), entry(5, "text", "127.0.0.1", "/v1/chat/completions", 200, 912, 3112, 640), entry(7, "synthesis", "127.0.0.1", "/v1/chat/completions", 0, 15002, 15230, 0), entry(9, "diagnostics", "diagnostics.example.org", "/api/diagnostics", 201, 143, 412, 0), entry(12, "synthesis", "openrouter.ai", "/api/v1/chat/completions", 429, 320, 16004, 0)]);
        page.active = true;
    }

    Loader {
        id: page

        anchors.fill: parent
        active: false
        sourceComponent: NetworkLogView {
            connectionsOpen: true
        }
    }
}
