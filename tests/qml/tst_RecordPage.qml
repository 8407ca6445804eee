import QtQuick
import QtTest
import Tavro
import "helpers.js" as H

TestCase {
    id: test

    // The fake core: what the tests set and read beyond the interface views see.
    readonly property var fake: Core

    name: "RecordPage"
    width: 900
    height: 1600
    // Shown, so the views' visibility and clicks behave as in a window.
    visible: true
    when: windowShown

    readonly property real hour: 3600000

    Component {
        id: pageComponent

        BreakdownView {
            width: test.width // qmllint disable unqualified
            height: test.height // qmllint disable unqualified
        }
    }

    function init() {
        fake.reset();
        fake.setState("categories", [{ name: "Coding", billableDefault: true, isIdle: false }, { name: "Meeting", billableDefault: false, isIdle: false }, { name: "Idle", billableDefault: true, isIdle: true }]);
    }

    function segment(start, end, category, title) {
        return { startMs: start, endMs: end, ms: end - start, category: category, billable: true, title: title, detail: "", needsReview: true };
    }

    function daySummary(props) {
        const from = 1000 * hour;
        const base = {
            fromMs: from,
            toMs: from + 3 * hour,
            totalMs: 3 * hour,
            narrative: "",
            categories: [{ category: "Coding", ms: 2 * hour }, { category: "Meeting", ms: hour }],
            segments: [segment(from, from + hour, "Coding", "Morning code"), segment(from + hour, from + 2 * hour, "Meeting", "Standup"), segment(from + 2 * hour, from + 3 * hour, "Coding", "Afternoon code")],
            pending: 0,
            degraded: false,
            model: "local"
        };
        return Object.assign(base, props || {});
    }

    function makePage() {
        const page = createTemporaryObject(pageComponent, test);
        verify(page);
        waitForRendering(page);
        return page;
    }

    function item(page, name) {
        return H.find(page, name);
    }

    function visibleText(page, name) {
        const found = item(page, name);
        return found && H.shown(found, page) ? found.text : null;
    }

    function answerLoad(result) {
        fake.answer(fake.lastToken("summarizeSession"), result);
        wait(0);
    }

    function test_loadsTodayWhenNotRecording() {
        const before = Date.now();
        const page = makePage();
        compare(fake.callCount("summarizeSession"), 1);
        const args = fake.callArgs("summarizeSession")[0];
        verify(args[0] <= before && before - args[0] < 24 * hour, "from is the start of today");
        verify(args[1] >= before, "to is now");
        compare(visibleText(page, "statusText"), "Analyzing your day…");
        answerLoad(daySummary({ narrative: "Wrote the parser.", model: "gpt-4o" }));
        compare(visibleText(page, "statusText"), null);
        compare(visibleText(page, "narrative"), "Wrote the parser.");
        compare(visibleText(page, "provenanceLabel"), "AI summary");
        verify(H.shown(item(page, "categoryCard"), page));
    }

    // A day without segments (the first run, or a day not recorded yet): the empty card says
    // so once, with the way to start, and the empty summary's own line claims nothing.
    function test_aDayWithoutSegmentsShowsTheEmptyCardOnce() {
        const page = makePage();
        answerLoad(daySummary({ narrative: "No described activity in this range yet.", model: "", categories: [], segments: [] }));
        const card = item(page, "emptyCard");
        verify(H.shown(card, page));
        compare(card.message, "No described activity yet. Record a session and it shows up here.");
        compare(visibleText(page, "narrative"), null);
        compare(visibleText(page, "provenanceLabel"), null);
        verify(!H.shown(item(page, "categoryCard"), page));
        const saying = H.findAll(page, "").concat(H.findAll(page, "narrative")).filter(t => typeof t.text === "string" && t.text.indexOf("No described activity") >= 0 && H.shown(t, page));
        compare(saying.length, 1, "one note says there is nothing yet");
        mouseClick(item(page, "emptyCardStart"));
        verify(Core.recording);
        verify(!H.shown(card, page));
    }

    // The loaded summary holds the count of frames waiting from when it was made: the page
    // shows the count the store has now, and asks again while any wait.
    function test_framesStillAnalyzingIsTheCurrentCount() {
        const page = makePage();
        const summary = daySummary({ pending: 3 });
        answerLoad(summary);
        compare(fake.callArgs("pendingFrames")[0], [summary.fromMs, summary.toMs]);
        compare(visibleText(page, "pending"), "3 frames still analyzing…");
        fake.answer(fake.lastToken("pendingFrames"), 1);
        compare(visibleText(page, "pending"), "1 frame still analyzing…");
        tryVerify(() => fake.callCount("pendingFrames") === 2, 7000, "asked again while a frame waits");
        fake.answer(fake.lastToken("pendingFrames"), 0);
        compare(visibleText(page, "pending"), null);
    }

    function test_onlyTheLatestLoadCounts() {
        const page = makePage();
        const first = fake.lastToken("summarizeSession");
        fake.setState("recording", true);
        fake.setState("recording", false);
        const second = fake.lastToken("summarizeSession");
        verify(second !== first);
        fake.answer(first, daySummary({ narrative: "stale" }));
        compare(visibleText(page, "narrative"), null);
        compare(visibleText(page, "statusText"), "Analyzing your day…");
        fake.answer(second, daySummary({ narrative: "fresh" }));
        compare(visibleText(page, "narrative"), "fresh");
    }

    function test_answerAfterThePageIsGone() {
        const page = makePage();
        const token = fake.lastToken("summarizeSession");
        page.destroy();
        wait(0);
        fake.answer(token, daySummary());
        verify(true, "a late answer reaches no destroyed page");
    }

    function test_recordingStates_data() {
        const now = Date.now();
        const live = daySummary({ fromMs: now - 2 * hour, narrative: "Rollup text." });
        return [
            { tag: "no summary yet", preload: false, live: null, narrative: null, status: "Watching your screen. Your breakdown appears as each capture lands…", text: null, label: null },
            { tag: "the loaded summary until the first live one", preload: true, live: null, narrative: null, status: null, text: "Loaded before recording.", label: "On-device live summary" },
            { tag: "live summary without segments", preload: true, live: daySummary({ segments: [] }), narrative: null, status: "Watching your screen. Your breakdown appears as each capture lands…", text: null, label: null },
            { tag: "narrative just now", live: live, narrative: { text: "Live words.", atMs: now - 50000, model: "m" }, status: null, text: "Live words.", label: "AI summary · just now" },
            { tag: "narrative a minute old", live: live, narrative: { text: "Live words.", atMs: now - 60000 - 500, model: "m" }, status: null, text: "Live words.", label: "AI summary · updated 1m ago" },
            { tag: "narrative two hours old", live: daySummary({ fromMs: now - 3 * hour }), narrative: { text: "Old words.", atMs: now - 7200000 - 500, model: "m" }, status: null, text: "Old words.", label: "AI summary · updated 120m ago" },
            { tag: "narrative from before the span", live: live, narrative: { text: "Yesterday.", atMs: live.fromMs - 1, model: "m" }, status: null, text: "Rollup text.", label: "On-device live summary" },
            { tag: "the empty summary no model wrote", live: live, narrative: { text: "No described activity in this range yet.", atMs: now - 1000, model: "" }, status: null, text: "Rollup text.", label: "On-device live summary" },
            { tag: "degraded ignores the narrative", live: daySummary({ fromMs: now - hour, degraded: true, narrative: "Local words.", error: "The request timed out." }), narrative: { text: "Live words.", atMs: now, model: "m" }, status: null, text: "Local words.", label: null }
        ];
    }

    function test_recordingStates(data) {
        const page = makePage();
        if (data.preload !== false)
            answerLoad(daySummary({ narrative: "Loaded before recording." }));
        fake.setState("liveNarrative", data.narrative);
        fake.setState("liveSummary", data.live);
        fake.setState("recording", true);
        verify(H.shown(item(page, "liveBanner"), page));
        compare(visibleText(page, "statusText"), data.status);
        compare(visibleText(page, "narrative"), data.text);
        compare(visibleText(page, "provenanceLabel"), data.label);
    }

    function test_bannerCountsCaptures() {
        fake.setState("captureCount", 42);
        fake.setState("recordingSinceMs", 5000);
        fake.setState("recording", true);
        const page = makePage();
        compare(visibleText(page, "bannerCaptures"), "42 cap");
        fake.setState("captureCount", 43);
        compare(visibleText(page, "bannerCaptures"), "43 cap");
    }

    function test_saveProblemIsToldWhileWritesFail() {
        const page = makePage();
        compare(visibleText(page, "saveProblem"), null);
        fake.setState("saveProblem", "Tavro can't save: the disk is full");
        compare(visibleText(page, "saveProblem"), "Tavro can't save: the disk is full");
        compare(item(page, "saveProblem").Accessible.name, "Tavro can't save: the disk is full");
        fake.setState("saveProblem", "");
        compare(visibleText(page, "saveProblem"), null);
    }

    function test_degradedNote_data() {
        return [
            { tag: "with reason and narrative", error: "Offline: the request was not sent.", narrative: "Local words.", reason: "Offline: the request was not sent.", text: "Local words." },
            { tag: "without reason or narrative", error: undefined, narrative: "", reason: "The AI provider was unavailable. This is the on-device rollup.", text: null }
        ];
    }

    function test_degradedNote(data) {
        const page = makePage();
        answerLoad(daySummary({ degraded: true, error: data.error, narrative: data.narrative }));
        verify(H.shown(item(page, "degradedNote"), page));
        compare(visibleText(page, "degradedReason"), data.reason);
        compare(visibleText(page, "narrative"), data.text);
        compare(visibleText(page, "provenanceLabel"), null);
    }

    function test_pendingLine_data() {
        return [{ tag: "none", pending: 0, text: null }, { tag: "one", pending: 1, text: "1 frame still analyzing…" }, { tag: "two", pending: 2, text: "2 frames still analyzing…" }];
    }

    function test_pendingLine(data) {
        const page = makePage();
        answerLoad(daySummary({ pending: data.pending }));
        compare(visibleText(page, "pending"), data.text);
    }

    function test_segmentsNewestFirstWithTheirEvidenceSpans() {
        const page = makePage();
        const summary = daySummary({ model: "gpt-4o" });
        answerLoad(summary);
        const list = item(page, "segmentStream");
        let rows = H.rows(list, "segmentRow");
        compare(rows.map(r => r.segment.title), ["Afternoon code", "Standup", "Morning code"]);

        // The newest (last) segment's evidence runs to the summary's end.
        mouseClick(rows[0]);
        compare(fake.callCount("segmentEvidence"), 1);
        let args = fake.callArgs("segmentEvidence")[0];
        compare(args[0].title, "Afternoon code");
        compare(args[1], summary.toMs);
        compare(args[2], "gpt-4o");
        compare(H.findAll(list.contentItem, "evidence").filter(e => e.active).length, 1);

        // Another row moves it there, ending at the start of the segment after it.
        mouseClick(rows[2]);
        args = fake.callArgs("segmentEvidence")[1];
        compare(args[0].title, "Morning code");
        compare(args[1], summary.segments[1].startMs);
        compare(H.findAll(list.contentItem, "evidence").filter(e => e.active).length, 1);

        // Clicking the open row closes it.
        rows = H.rows(list, "segmentRow");
        mouseClick(rows[2]);
        compare(H.findAll(list.contentItem, "evidence").filter(e => e.active).length, 0);
    }

    function test_liveTickKeepsOpenEvidence() {
        fake.setState("recording", true);
        const live = daySummary();
        fake.setState("liveSummary", live);
        const page = makePage();
        const list = item(page, "segmentStream");
        mouseClick(H.rows(list, "segmentRow")[0]);
        const card = H.findAll(list.contentItem, "evidence").filter(e => e.active)[0];
        verify(card);
        // The next tick only lengthens the summary: the open card stays and loads its new span.
        fake.setState("liveSummary", daySummary({ toMs: live.toMs + 5000 }));
        verify(card.active);
        compare(fake.callCount("segmentEvidence"), 2);
        compare(fake.callArgs("segmentEvidence")[1][1], live.toMs + 5000);
    }

    function test_reclassify_data() {
        return [
            { tag: "to a known category", name: "Meeting", refused: false, category: "Meeting", billable: false, review: false },
            { tag: "to an unknown category", name: "Gardening", refused: false, category: "Gardening", billable: true, review: false },
            { tag: "refused by the core", name: "Meeting", refused: true, category: "Coding", billable: true, review: true }
        ];
    }

    function test_reclassify(data) {
        fake.setResult("reclassifySegment", !data.refused);
        const page = makePage();
        const summary = daySummary();
        answerLoad(summary);
        page.reclassify(summary.segments[2], data.name);
        compare(fake.callArgs("reclassifySegment")[0][1], data.name);
        // The store answers later: the row changes only once it took the change.
        compare(H.rows(item(page, "segmentStream"), "segmentRow")[0].segment.category, "Coding");
        tryCompare(page, "reclassifying", null);
        const row = H.rows(item(page, "segmentStream"), "segmentRow")[0];
        compare(row.segment.category, data.category);
        compare(row.segment.billable, data.billable);
        compare(row.segment.needsReview, data.review);
        // The totals stay as loaded until the next load.
        compare(page.summary.categories[0].ms, 2 * hour);
        compare(fake.callCount("recomputeLiveNow"), 0);
    }

    function test_reclassifyWhileRecordingRebuildsTheLiveSummary() {
        fake.setState("recording", true);
        fake.setState("liveSummary", daySummary());
        const page = makePage();
        page.reclassify(daySummary().segments[0], "Meeting");
        tryVerify(() => fake.callCount("recomputeLiveNow") === 1);
    }

    function test_reclassifyMenuOffersEveryCategory() {
        const page = makePage();
        answerLoad(daySummary());
        const menu = page.reclassifyMenu;
        const titles = [];
        for (let i = 0; i < menu.count; ++i)
            titles.push(menu.itemAt(i).text);
        compare(titles, ["Reclassify as…", "Coding", "Meeting", "Idle"]);
        verify(!menu.itemAt(0).enabled);
    }

    // A category named with markup reads as typed in the menu that moves a segment to it: no
    // image is fetched or laid out (one named <img src="x.png"> took the app down at launch).
    function test_reclassifyMenuShowsMarkupLiterally() {
        const markup = "<img src='http://127.0.0.1:" + fake.probe.port + "/x.png'>";
        fake.setState("categories", [{ name: markup, billableDefault: true, isIdle: false }, { name: "<b>bold</b>", billableDefault: true, isIdle: false }]);
        const page = makePage();
        answerLoad(daySummary());
        const menu = page.reclassifyMenu;
        page.openMenu(H.rows(item(page, "segmentStream"), "segmentRow")[0], daySummary().segments[2]);
        tryVerify(() => menu.opened);
        waitForRendering(menu.contentItem);
        wait(200);
        for (let i = 1; i < menu.count; ++i) {
            const entry = menu.itemAt(i);
            metrics.font = entry.contentItem.font;
            metrics.text = entry.text;
            verify(entry.contentItem.implicitWidth >= metrics.advanceWidth, entry.text + " is drawn as typed");
        }
        compare(fake.probe.connections, 0);
        menu.close();
    }

    TextMetrics {
        id: metrics
    }

    function test_dataIsShownAsPlainText() {
        const markup = "<img src='http://127.0.0.1:" + fake.probe.port + "/x.png'>";
        const page = makePage();
        answerLoad(daySummary({ narrative: markup + " narrative", segments: [segment(1000 * hour, 1001 * hour, "Coding", markup)] }));
        mouseClick(H.rows(item(page, "segmentStream"), "segmentRow")[0]);
        fake.answer(fake.lastToken("segmentEvidence"), { decider: "AI", review: false, frames: [{ id: 1, time: "09:00", window: markup, ocr: markup }] });
        waitForRendering(page);
        wait(200);
        compare(visibleText(page, "narrative"), markup + " narrative");
        compare(visibleText(page, "frameWindow"), markup);
        compare(fake.probe.connections, 0);
    }
}
