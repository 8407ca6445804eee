import QtQuick
import QtTest
import Tavro
import "helpers.js" as H

TestCase {
    id: test

    // The fake core: what the tests set and read beyond the interface views see.
    readonly property var fake: Core

    name: "TrayPanel"
    width: 400
    height: 900
    // Shown, so the views' visibility and clicks behave as in a window.
    visible: true
    when: windowShown

    Component {
        id: panelComponent

        MenuBarView {}
    }

    readonly property var categories: [{ name: "Idle", billableDefault: false, isIdle: true }, { name: "Client work", billableDefault: true, isIdle: false }, { name: "Admin", billableDefault: false, isIdle: false }]

    function init() {
        fake.reset();
        fake.setState("categories", categories);
    }

    function question(id, kind, subject, totalMs) {
        return { id: id, subject: subject, kind: kind, totalMs: totalMs, sample: "sample of " + subject, status: "pending" };
    }

    function makePanel() {
        const panel = createTemporaryObject(panelComponent, test);
        verify(panel);
        panel.load();
        waitForRendering(panel);
        return panel;
    }

    function visibleText(item, name) {
        const found = H.find(item, name);
        return found && H.shown(found, item) ? found.text ?? found.message : null;
    }

    function cards(panel) {
        return H.findAll(panel, "question").filter(q => H.shown(q, panel)).map(q => q.parent.parent);
    }

    function test_loadReadsCategoriesAndRefreshesQuestions() {
        const panel = makePanel();
        compare(fake.callCount("reloadData"), 1);
        compare(fake.callCount("refreshSuggestions"), 1);
        compare(visibleText(panel, "noQuestions"), "Tavro will ask here when it notices a recurring activity worth labelling.");
    }

    function test_questionTexts_data() {
        return [
            { tag: "domain", q: question(1, "domain", "github.com", 5400000), label: "Website", ask: "You've spent 1h 30m on github.com. What is it?" },
            { tag: "repo", q: question(2, "repo", "tavro", 60000), label: "Repository", ask: "tavro. What are you working on here?" },
            { tag: "app", q: question(3, "app", "gimp", 60000), label: "Application", ask: "gimp. What do you use this for?" },
            { tag: "other kind", q: question(4, "folder", "notes", 60000), label: "Folder", ask: "notes. What is this?" },
            { tag: "other kind of two words", q: question(5, "cHAT room", "x", 60000), label: "Chat Room", ask: "x. What is this?" },
            { tag: "kinds compare exactly", q: question(6, "Domain", "a.com", 60000), label: "Domain", ask: "a.com. What is this?" }
        ];
    }

    function test_questionTexts(data) {
        fake.setState("pendingSuggestions", [data.q]);
        const panel = makePanel();
        compare(visibleText(panel, "kindChip"), data.label);
        compare(visibleText(panel, "question"), data.ask);
        compare(visibleText(panel, "sample"), data.q.sample);
        compare(visibleText(panel, "noQuestions"), null);
    }

    function test_answerUsesTheFirstNonIdleCategoryAndItsBillableDefault() {
        fake.setState("pendingSuggestions", [question(7, "app", "gimp", 60000)]);
        const panel = makePanel();
        const picker = H.find(panel, "categoryPicker");
        compare(picker.model, ["Client work", "Admin"]);
        compare(picker.displayText, "Client work");
        mouseClick(H.find(panel, "answer"));
        const args = fake.callArgs("answerSuggestion")[0];
        compare(args[0].id, 7);
        compare(args[1], "Client work");
        compare(args[2], true);
        verify(visibleText(panel, "noQuestions") !== null, "the answered card left");
    }

    // A category chosen from the picker's list, as the user chooses it. The list holds its
    // entries only while open: entries a closed list still held brought the app down once the
    // answered card went away.
    function test_answerWithACategoryPickedFromTheList() {
        fake.setState("pendingSuggestions", [question(1, "app", "a", 3), question(2, "app", "b", 2)]);
        const panel = makePanel();
        const picker = H.find(panel, "categoryPicker");
        mouseClick(picker);
        tryVerify(() => picker.popup.opened);
        tryCompare(picker.popup.contentItem, "count", 2);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Return);
        tryVerify(() => !picker.popup.visible);
        compare(picker.displayText, "Admin");
        compare(picker.popup.contentItem.count, 0);
        mouseClick(H.find(panel, "answer"));
        compare(fake.callArgs("answerSuggestion")[0][1], "Admin");
        compare(fake.callArgs("answerSuggestion")[0][2], false);
        tryVerify(() => cards(panel).length === 1, 5000, "the answered card left");
    }

    TextMetrics {
        id: metrics
    }

    // A category named with markup reads as typed in the picker's list.
    function test_pickerListShowsMarkupLiterally() {
        const markup = "<img src='http://127.0.0.1:" + fake.probe.port + "/x.png'>";
        fake.setState("categories", [{ name: markup, billableDefault: true, isIdle: false }, { name: "<b>bold</b>", billableDefault: true, isIdle: false }]);
        fake.setState("pendingSuggestions", [question(1, "app", "a", 3)]);
        const panel = makePanel();
        const picker = H.find(panel, "categoryPicker");
        mouseClick(picker);
        tryVerify(() => picker.popup.opened);
        const list = picker.popup.contentItem;
        tryCompare(list, "count", 2);
        waitForRendering(list);
        wait(200);
        for (let i = 0; i < 2; ++i) {
            const entry = list.itemAtIndex(i);
            metrics.font = entry.contentItem.font;
            metrics.text = entry.text;
            verify(entry.contentItem.implicitWidth >= metrics.advanceWidth, entry.text + " is drawn as typed");
        }
        compare(fake.probe.connections, 0);
        keyClick(Qt.Key_Escape);
    }

    // Opened from the keyboard, the panel has the focus at its first control, and a question
    // is answered with Tab, the arrows and Enter.
    function test_aQuestionIsAnsweredWithTheKeyboard() {
        fake.setState("pendingSuggestions", [question(4, "app", "gimp", 60000)]);
        const panel = makePanel();
        panel.focusFirst();
        verify(H.find(panel, "panelRecordButton").activeFocus, "the first control has the focus");
        keyClick(Qt.Key_Tab);
        const picker = H.find(panel, "categoryPicker");
        verify(picker.activeFocus);
        keyClick(Qt.Key_Down);
        compare(picker.displayText, "Admin");
        keyClick(Qt.Key_Tab);
        verify(H.find(panel, "dismiss").activeFocus);
        keyClick(Qt.Key_Tab);
        verify(H.find(panel, "answer").activeFocus);
        keyClick(Qt.Key_Return);
        compare(fake.callArgs("answerSuggestion")[0][1], "Admin");
        compare(fake.callArgs("answerSuggestion")[0][2], false);
    }

    function test_pickedAnswerSurvivesOtherCardsLeaving() {
        fake.setState("pendingSuggestions", [question(1, "app", "a", 3), question(2, "app", "b", 2)]);
        const panel = makePanel();
        let shown = cards(panel);
        compare(shown.length, 2);
        shown[1].picked = "Admin";
        mouseClick(H.findAll(panel, "dismiss").filter(d => H.shown(d, panel))[0]);
        compare(fake.callArgs("dismissSuggestion")[0][0].id, 1);
        shown = cards(panel);
        compare(shown.length, 1);
        compare(shown[0].picked, "Admin");
        mouseClick(H.find(panel, "answer"));
        compare(fake.callArgs("answerSuggestion")[0][1], "Admin");
        compare(fake.callArgs("answerSuggestion")[0][2], false);
    }

    function test_withoutCategoriesNothingCanBeAnswered() {
        fake.setState("categories", []);
        fake.setState("pendingSuggestions", [question(1, "app", "a", 3)]);
        const panel = makePanel();
        verify(!H.find(panel, "answer").enabled);
        // Categories that arrive later give the card its default.
        fake.setState("categories", categories);
        compare(H.find(panel, "categoryPicker").displayText, "Client work");
        verify(H.find(panel, "answer").enabled);
    }

    function test_header_data() {
        return [
            { tag: "not recording", recording: false, title: "Not recording", button: "Record" },
            { tag: "recording", recording: true, title: null, button: "Stop" }
        ];
    }

    function test_header(data) {
        const panel = makePanel();
        if (data.recording) {
            Core.startRecording();
            fake.setState("captureCount", 12);
        }
        const button = H.find(panel, "panelRecordButton");
        compare(button.text, data.button);
        compare(button.mapToItem(panel, button.width, 0).x, panel.width - 16, "the button sits at the right edge");
        if (data.recording) {
            compare(visibleText(panel, "panelElapsed"), "00:00");
            compare(visibleText(panel, "panelCaptures"), "12 cap");
            // The running time ticks while the panel is on screen.
            tryVerify(() => visibleText(panel, "panelElapsed") !== "00:00", 3600);
        } else {
            compare(visibleText(panel, "panelElapsed"), null);
        }
        mouseClick(H.find(panel, "panelRecordButton"));
        compare(Core.recording, !data.recording);
    }

    function test_runningTimeNeverGoesNegative() {
        fake.setState("recordingSinceMs", Date.now() + 60000);
        fake.setState("recording", true);
        const panel = makePanel();
        compare(visibleText(panel, "panelElapsed"), "00:00");
    }

    function test_footer() {
        const panel = makePanel();
        verify(!H.find(panel, "panelCheckForUpdates").enabled, "the update check is off on this system");
        mouseClick(H.find(panel, "openTavro"));
        mouseClick(H.find(panel, "panelSettings"));
        mouseClick(H.find(panel, "panelQuit"));
        compare(fake.calls().filter(c => ["showMainWindow", "openSettings", "quit"].includes(c)), ["showMainWindow", "openSettings", "quit"]);
    }

    function test_manyQuestionsScrollWithinTheirHeight() {
        const many = [];
        for (let i = 0; i < 20; ++i)
            many.push(question(i + 1, "app", "app" + i, 1000 - i));
        fake.setState("pendingSuggestions", many);
        const panel = makePanel();
        compare(H.find(panel, "prompts").height, 460);
        compare(panel.width, 360);
        for (const name of ["openTavro", "panelSettings", "panelCheckForUpdates", "panelQuit"]) {
            const button = H.find(panel, name);
            verify(button.mapToItem(panel, button.width, 0).x <= panel.width - 16, name + " fits in the panel");
        }
    }
}
