import QtQuick
import QtTest
import Tavro
import "helpers.js" as H

TestCase {
    id: test

    // The fake core: what the tests set and read beyond the interface views see.
    readonly property var fake: Core

    name: "Gate"
    width: 1000
    height: 700
    // Shown, so the views' visibility and clicks behave as in a window.
    visible: true
    when: windowShown

    Component {
        id: gateComponent

        RootView {
            width: test.width // qmllint disable unqualified
            height: test.height // qmllint disable unqualified
        }
    }

    function init() {
        fake.reset();
        // Pressing on lasts for the run; each test is a run of its own.
        RunState.proceeded = false;
    }

    function grants(accessibility, screen) {
        return { accessibility: accessibility, screenRecording: screen };
    }

    function makeGate() {
        const gate = createTemporaryObject(gateComponent, test);
        verify(gate);
        waitForRendering(gate);
        return gate;
    }

    function showing(gate) {
        const content = H.find(gate, "gateContent").item;
        return content instanceof WorkspaceView ? "workspace" : content instanceof OnboardingView ? "onboarding" : "nothing";
    }

    // In a window wider than its column the onboarding page sits in the middle, not in the
    // top-left corner.
    function test_onboardingIsCentred() {
        fake.setState("permissions", grants(false, false));
        const gate = makeGate();
        const scroll = H.find(gate, "onboardingScroll");
        const column = scroll.contentItem.children[0];
        compare(column.width, 680);
        fuzzyCompare(column.x + column.width / 2, scroll.width / 2, 1);
    }

    function test_launchWithBothGrantsShowsTheWorkspace() {
        const gate = makeGate();
        compare(showing(gate), "workspace");
        verify(fake.callCount("refreshPermissions") >= 1, "the grants are read when the gate appears");
    }

    function test_transitions_data() {
        return [
            { tag: "a grant missing", start: grants(true, false), read: null, proceed: false, after: "onboarding" },
            { tag: "the grant given outside the app", start: grants(true, false), read: grants(true, true), proceed: false, after: "workspace" },
            { tag: "pressing on without grants", start: grants(false, false), read: grants(false, false), proceed: true, after: "workspace" },
            { tag: "a grant withdrawn", start: grants(true, true), read: grants(false, true), proceed: false, after: "onboarding" },
            { tag: "a grant withdrawn after pressing on", start: grants(false, true), read: grants(false, false), proceed: true, after: "workspace" }
        ];
    }

    function test_transitions(data) {
        fake.setState("permissions", data.start);
        const gate = makeGate();
        if (data.proceed) {
            compare(showing(gate), "onboarding");
            mouseClick(H.find(gate, "startRecording"));
            verify(Core.recording, "pressing on starts recording");
        }
        fake.systemPermissions = data.read;
        Core.refreshPermissions();
        compare(showing(gate), data.after);
    }

    function test_pressingOnLastsForTheRun() {
        fake.setState("permissions", grants(false, false));
        const gate = makeGate();
        mouseClick(H.find(gate, "startRecording"));
        compare(showing(gate), "workspace");
        // The window closed to the tray and opened again: a gate of its own.
        gate.destroy();
        compare(showing(makeGate()), "workspace");
    }

    function test_aFailedReadKeepsTheWorkspace() {
        const gate = makeGate();
        fake.systemPermissions = null;
        Core.refreshPermissions();
        compare(showing(gate), "workspace");
    }

    function test_grantsAreReadEveryThreeSecondsWhileShown() {
        fake.setState("permissions", grants(false, false));
        const gate = makeGate();
        const before = fake.callCount("refreshPermissions");
        fake.systemPermissions = grants(true, true);
        tryVerify(() => showing(gate) === "workspace", 3500, "a grant given outside is noticed within 3 s");
        verify(fake.callCount("refreshPermissions") > before);
    }

    function test_theWorkspaceStartsAgainOnTheRecordPage() {
        fake.setState("permissions", grants(true, true));
        const gate = makeGate();
        const workspace = H.find(gate, "gateContent").item;
        workspace.route = "history";
        fake.systemPermissions = grants(false, true);
        Core.refreshPermissions();
        fake.systemPermissions = grants(true, true);
        Core.refreshPermissions();
        compare(H.find(gate, "gateContent").item.route, "record");
    }

    function test_noticesOfWhatWillNotHold() {
        const gate = makeGate();
        verify(!H.shown(H.find(gate, "storeWarning"), gate));
        verify(!H.shown(H.find(gate, "consentWarning"), gate));
        const problem = "/home/u/.local/share/app.tavro.desktop/tavro-raw.sqlite: file is not a database";
        fake.setState("storeProblem", problem);
        fake.setState("storeTemporary", true);
        const warning = H.find(gate, "storeWarning");
        verify(H.shown(warning, gate));
        verify(warning.text.includes(problem), warning.text);
        fake.setState("consentNotSaved", true);
        verify(H.shown(H.find(gate, "consentWarning"), gate));
    }
}
