import QtQuick
import QtTest
import Tavro

TestCase {
    id: testCase

    name: "GeneralSettings"
    // The tests' fake core, with the setters the interface does not have.
    readonly property var fake: Core
    visible: true
    when: windowShown
    width: 700
    height: 1300

    Component {
        id: pageComponent

        GeneralSettingsPage {
            width: 700
            height: 1300
        }
    }

    function init() {
        fake.reset()
        fake.setState("appearance", "system");
    }

    function findAll(item, name) {
        let found = item.objectName === name ? [item] : [];
        for (let i = 0; i < item.children.length; ++i)
            found = found.concat(findAll(item.children[i], name));
        return found;
    }

    function find(page, name) {
        return findAll(page, name)[0] ?? null;
    }

    function typeInto(field, text) {
        field.forceActiveFocus();
        field.cursorPosition = field.length;
        for (const c of text)
            keyClick(c);
    }

    function createPage() {
        const page = createTemporaryObject(pageComponent, testCase);
        verify(page !== null);
        // Layouts settle when the window draws.
        waitForRendering(page);
        return page;
    }

    function test_appearanceFollowsTheCore() {
        const page = createPage();
        const section = find(page, "appearanceSection");
        compare(section.caption, "Match the desktop's appearance setting automatically.");
        verify(find(page, "segment_system").checked);
        mouseClick(find(page, "segment_dark"));
        compare(fake.calls().filter(c => c === "setAppearance").length, 1);
        compare(Core.appearance, "dark");
        compare(section.caption, "Always use the dark palette.");
        verify(find(page, "segment_dark").checked);
        fake.setState("appearance", "light");
        compare(section.caption, "Always use the light palette.");
        verify(find(page, "segment_light").checked);
    }

    function test_profileFieldsStoreEveryKeystroke() {
        fake.setState("profileRole", "");
        fake.setState("profileSummary", "builds web apps");
        const page = createPage();
        const role = find(page, "roleField");
        compare(role.text, "");
        compare(role.placeholderText, "e.g. a freelance software engineer, a litigation attorney");
        compare(find(page, "summaryField").text, "builds web apps");
        typeInto(role, "a");
        compare(Preferences.profileRole, "a");
        role.selectAll();
        keyClick(Qt.Key_Delete);
        compare(Preferences.profileRole, "");
        compare(fake.calls().filter(c => c === "setProfileRole").length, 2);
    }

    function test_diagnosticsSwitchAndWhatAReportCarries() {
        const page = createPage();
        compare(find(page, "diagnosticsSection").caption, "Send content-free reports when a step fails (e.g. an unreadable AI summary) so problems can be found and fixed. Never includes screen text, prompts, or responses. A report carries an error code, the model name and frame count, the app and OS version, a random identifier of this installation, and the time. Off by default.");
        const toggle = find(page, "diagnosticsSwitch");
        verify(!toggle.checked);
        mouseClick(toggle);
        verify(Core.diagnosticsConsent);
        verify(toggle.checked);
        verify(!find(page, "consentNotSaved").visible);
        fake.setState("consentNotSaved", true);
        verify(find(page, "consentNotSaved").visible);
    }

    function test_correctionsListAndForget() {
        fake.setState("editableRules", [
            {
                matchValue: "slack",
                category: "communication",
                billable: true
            },
            {
                matchValue: "youtube.com",
                category: "leisure",
                billable: false
            }
        ]);
        const page = createPage();
        const card = find(page, "correctionsCard");
        verify(card.visible);
        const rows = findAll(card, "ruleRow");
        compare(rows.length, 2);
        const texts = rows.map(r => [find(r, "ruleMatch").text, find(r, "ruleCategory").text, find(r, "ruleBillable").text].join(" "));
        compare(texts, ["slack → communication billable", "youtube.com → leisure non-billable"]);

        mouseClick(find(rows[0], "forgetButton"));
        compare(fake.callArgs("forgetRule")[0], ["slack"]);
        // The rules the core publishes once the store took the change.
        fake.setState("editableRules", []);
        verify(!card.visible);
    }

    function test_noRulesNoCorrectionsCard() {
        const page = createPage();
        verify(!find(page, "correctionsCard").visible);
    }
}
