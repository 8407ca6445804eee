import QtQuick
import QtTest
import Tavro

TestCase {
    id: testCase

    name: "NetworkLog"
    // The tests' fake core, with the setters the interface does not have.
    readonly property var fake: Core
    visible: true
    when: windowShown
    width: 800
    height: 700

    Component {
        id: pageComponent

        NetworkLogView {
            width: 800
            height: 700
        }
    }

    function init() {
        fake.reset()
    }

    function entry(tsMs, feature) {
        return {
            tsMs: tsMs,
            feature: feature,
            host: "127.0.0.1",
            path: "POST /v1/chat/completions",
            status: 200,
            latencyMs: 12,
            reqBytes: 300,
            respBytes: 90
        };
    }

    function findAll(item, name) {
        let found = item.objectName === name ? [item] : [];
        for (let i = 0; i < item.children.length; ++i)
            found = found.concat(findAll(item.children[i], name));
        return found;
    }

    function find(item, name) {
        return findAll(item, name)[0] ?? null;
    }

    // The features of the rows drawn, top first.
    function shownFeatures(page) {
        const rows = findAll(page.contentItem, "logRow").filter(r => r.visible);
        rows.sort((a, b) => a.mapToItem(page, 0, 0).y - b.mapToItem(page, 0, 0).y);
        return rows.map(r => r.entry.feature);
    }

    function createPage() {
        const page = createTemporaryObject(pageComponent, testCase);
        verify(page !== null);
        // Layouts settle when the window draws.
        waitForRendering(page);
        page.reload();
        return page;
    }

    function test_freshStartShowsTheEmptyCard() {
        const page = createPage();
        const empty = find(page.contentItem, "emptyCard");
        verify(empty.visible);
        compare(empty.message, "No requests yet. Synthesis and attribution calls will appear here.");
        verify(!find(page.contentItem, "requestList").visible);
    }

    function test_newestFirstAndEqualTimesInRecordedOrder() {
        fake.setResult("networkLog", [entry(1000, "a"), entry(3000, "b"), entry(2000, "c"), entry(3000, "d"), entry(500, "diagnostics")]);
        const page = createPage();
        waitForRendering(page);
        compare(shownFeatures(page), ["b", "d", "c", "a", "diagnostics"]);
        verify(!find(page.contentItem, "emptyCard").visible);
    }

    function test_clearHidesUpToItsTimeAndOnlyOnThisPage() {
        const now = Date.now();
        fake.setResult("networkLog", [entry(now - 5000, "old"), entry(now - 10, "recent")]);
        const other = createPage();
        const page = createPage();
        mouseClick(find(page.contentItem, "clearButton"));
        verify(page.clearedBefore >= now);
        compare(page.rows.length, 0);
        verify(find(page.contentItem, "emptyCard").visible);
        compare(other.rows.length, 2);

        // A request that completes at the moment of Clear stays hidden; later ones show alone.
        const cleared = page.clearedBefore;
        fake.setResult("networkLog", [entry(now - 5000, "old"), entry(now - 10, "recent"), entry(cleared, "same moment"), entry(cleared + 1, "after")]);
        page.reload();
        other.reload();
        waitForRendering(page);
        compare(shownFeatures(page), ["after"]);
        compare(other.rows.length, 4);

        // A page made afterwards shows everything the log still holds.
        compare(createPage().rows.length, 4);
    }

    function test_pagePollsTheLogEveryTwoSeconds() {
        const page = createPage();
        compare(page.rows.length, 0);
        fake.setResult("networkLog", [entry(Date.now(), "text")]);
        tryVerify(() => page.rows.length === 1, 3000);
    }

    function test_connectionsStartCollapsedAndListWhereTheAppConnects_data() {
        return [
            {
                tag: "hosted service",
                hosted: true,
                lines: ["Tavro proxy | AI summaries & attribution on the free tier.", "openrouter.ai | Only with your own key (BYOK).", "Your custom endpoint | Only if configured in AI Provider."]
            },
            {
                tag: "no hosted service",
                hosted: false,
                lines: ["openrouter.ai | Only with your own key (BYOK).", "Your custom endpoint | Only if configured in AI Provider."]
            }
        ];
    }

    function test_connectionsStartCollapsedAndListWhereTheAppConnects(data) {
        fake.setResult("hostedServiceConfigured", data.hosted);
        const page = createPage();
        const lines = find(page.contentItem, "connectionLines");
        verify(!lines.visible);
        const toggle = find(page.contentItem, "connectionsToggle");
        compare(toggle.text, "Where this app connects");
        mouseClick(toggle);
        verify(lines.visible);
        const texts = findAll(lines, "connectionLine").map(l => l.children[0].text + " | " + l.children[1].text);
        compare(texts, data.lines);
        compare(find(lines, "footnote").text, "Verifiable with a network monitor such as OpenSnitch.");
    }
}
