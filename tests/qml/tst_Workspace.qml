import QtQuick
import QtQuick.Controls
import QtTest
import Tavro
import "helpers.js" as H

TestCase {
    id: test

    // The fake core: what the tests set and read beyond the interface views see.
    readonly property var fake: Core

    name: "Workspace"
    width: 1100
    height: 700
    // Shown, so the views' visibility and clicks behave as in a window.
    visible: true
    when: windowShown

    Component {
        id: workspaceComponent

        WorkspaceView {
            width: test.width // qmllint disable unqualified
            height: test.height // qmllint disable unqualified
        }
    }

    function init() {
        fake.reset();
    }

    function makeWorkspace() {
        const w = createTemporaryObject(workspaceComponent, test);
        verify(w);
        waitForRendering(w);
        return w;
    }

    function visibleText(item, name) {
        const found = H.find(item, name);
        return found && H.shown(found, item) ? found.text : null;
    }

    function page(w) {
        return H.find(w, "page").item;
    }

    function test_sidebarListsTheRoutesInTheirSections() {
        const w = makeWorkspace();
        const list = H.find(w, "sidebarList");
        const titles = [];
        for (let i = 0; i < list.count; ++i)
            titles.push(list.itemAtIndex(i).title);
        compare(titles, ["Record", "Overview", "Clients & Projects", "Invoices", "Reports", "Context", "AI Provider", "Integrations", "Network Log", "History"]);
        compare(Routes.sections, ["Today", "Billing", "Setup", "Activity"]);
        compare(list.currentIndex, 0);
        verify(page(w) instanceof BreakdownView);
    }

    function test_choosingARouteBuildsItsPageAnew() {
        const w = makeWorkspace();
        mouseClick(H.find(w, "route_history"));
        compare(w.route, "history");
        verify(!(page(w) instanceof BreakdownView));
        mouseClick(H.find(w, "route_record"));
        const first = page(w);
        verify(first instanceof BreakdownView);
        mouseClick(H.find(w, "route_overview"));
        mouseClick(H.find(w, "route_record"));
        verify(page(w) !== first);
    }

    function test_arrowKeysMoveThroughTheSidebar() {
        const w = makeWorkspace();
        H.find(w, "sidebarList").forceActiveFocus();
        keyClick(Qt.Key_Down);
        compare(w.route, "overview");
        keyClick(Qt.Key_End);
        compare(w.route, "history");
        keyClick(Qt.Key_Up);
        compare(w.route, "networkLog");
    }

    function test_noRouteShowsTheRecordPageWithNothingSelected() {
        const w = makeWorkspace();
        w.route = "";
        verify(page(w) instanceof BreakdownView);
        compare(H.find(w, "sidebarList").currentIndex, -1);
    }

    function test_sidebarWidthStaysWithinItsBounds() {
        const w = makeWorkspace();
        const sidebar = H.find(w, "sidebarList").parent.parent;
        compare(sidebar.width, 220);
        compare(sidebar.SplitView.minimumWidth, 220);
        compare(sidebar.SplitView.maximumWidth, 300);
    }

    function test_offlineSwitch() {
        const w = makeWorkspace();
        const toggle = H.find(w, "offlineToggle");
        mouseClick(toggle);
        compare(Core.offline, true);
        verify(toggle.checked);
        mouseClick(toggle);
        compare(Core.offline, false);
        compare(fake.callArgs("setOffline"), [[true], [false]]);
    }

    function test_scrolledRecordPageStaysUnderTheToolbar() {
        const hour = 3600000;
        const segments = [];
        for (let i = 0; i < 20; ++i)
            segments.push({ startMs: i * hour, endMs: (i + 1) * hour, ms: hour, category: "Coding", billable: true, title: "Segment " + i, detail: "", needsReview: false });
        const w = makeWorkspace();
        fake.answer(fake.lastToken("summarizeSession"), { fromMs: 0, toMs: 20 * hour, totalMs: 20 * hour, narrative: "A day.", categories: [{ category: "Coding", ms: 20 * hour }], segments: segments, pending: 0, degraded: false, model: "local" });
        const list = H.find(w, "segmentStream");
        waitForRendering(list);
        for (let i = 0; i < 5; ++i)
            mouseWheel(list, list.width / 2, list.height / 2, 0, -120);
        tryVerify(() => !list.moving);
        verify(list.contentY - list.originY > 200, "the page scrolled");
        // Every toolbar control takes its own click, none opens the segment drawn below it.
        mouseClick(H.find(w, "offlineToggle"));
        compare(Core.offline, true);
        mouseClick(H.find(w, "recordButton"));
        verify(Core.recording);
        compare(fake.callCount("segmentEvidence"), 0);
    }

    function test_recordingControlStartsAtZeroAndShowsThePublishedCount() {
        const w = makeWorkspace();
        compare(visibleText(w, "elapsed"), null);
        mouseClick(H.find(w, "recordButton"));
        verify(Core.recording);
        compare(visibleText(w, "elapsed"), "00:00");
        compare(visibleText(w, "captures"), "0 cap");
        fake.setState("captureCount", 7);
        compare(visibleText(w, "captures"), "7 cap");
        // QML timers follow the animation clock, which runs ahead of the wall clock on a
        // display without vsync while anything animates.
        tryVerify(() => visibleText(w, "elapsed") !== "00:00", 3600);
        mouseClick(H.find(w, "recordButton"));
        verify(!Core.recording);
        compare(visibleText(w, "elapsed"), null);
        // The count is the state's: the view never reads the database itself.
        compare(fake.calls().filter(c => c.startsWith("captures")), []);
    }

    function test_recordingStartedElsewhereShowsItsRealStart() {
        const w = makeWorkspace();
        fake.setState("recording", true);
        fake.setState("recordingSinceMs", Date.now() - 65000);
        // The real start, not the moment the control heard of it.
        verify(/^01:0[56]$/.test(visibleText(w, "elapsed")), visibleText(w, "elapsed"));
    }

    function test_sidebarToggle() {
        const w = makeWorkspace();
        const sidebar = H.find(w, "sidebarList").parent.parent;
        mouseClick(H.find(w, "sidebarToggle"));
        verify(!sidebar.visible);
        keyClick(Qt.Key_F9);
        verify(sidebar.visible);
    }

    Component {
        id: menuComponent

        AppMenu {}
    }

    function test_appMenu() {
        const menu = createTemporaryObject(menuComponent, test);
        const titles = [];
        for (let i = 0; i < menu.count; ++i)
            titles.push(menu.itemAt(i).text ?? "-");
        compare(titles, ["About Tavro", "Check for Updates…", "-", "Open Tray Panel", "Settings…", "-", "Quit Tavro"]);
        verify(!menu.itemAt(1).enabled, "the update check is off on this system");
        verify(!Qt.colorEqual(menu.itemAt(1).contentItem.color, menu.itemAt(4).contentItem.color), "it looks unavailable");
        menu.itemAt(3).triggered();
        menu.itemAt(4).triggered();
        menu.itemAt(6).triggered();
        compare(fake.calls(), ["showTrayPanel", "openSettings", "quit"]);
    }
}
