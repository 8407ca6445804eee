import QtQuick
import QtTest
import Tavro

TestCase {
    id: testCase

    name: "ProviderPage"
    // The tests' fake core, with the setters the interface does not have.
    readonly property var fake: Core
    visible: true
    when: windowShown
    width: 700
    height: 800

    Component {
        id: pageComponent

        ProviderSettingsPage {
            width: 700
            height: 800
        }
    }

    function init() {
        fake.reset()
        fake.setState("providerSettings", {
            mode: "proxy",
            hasKey: false
        });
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

    function shown(page, name) {
        for (let i = find(page, name); i && i !== page; i = i.parent) {
            if (!i.visible)
                return false;
        }
        return true;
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

    function choose(page, mode) {
        mouseClick(find(page, "segment_" + mode));
    }

    function test_proxyModeSaysWhetherAHostedServiceExists_data() {
        return [
            {
                tag: "no hosted service",
                hosted: false,
                caption: "This build of Tavro runs no hosted service, so summaries are made on this computer until you set your own key or endpoint."
            },
            {
                tag: "hosted service",
                hosted: true,
                caption: "Free tier. Requests route through the Tavro proxy; no key needed."
            }
        ];
    }

    function test_proxyModeSaysWhetherAHostedServiceExists(data) {
        fake.setResult("hostedServiceConfigured", data.hosted);
        const page = createPage();
        verify(find(page, "segment_proxy").checked);
        compare(find(page, "modeSection").caption, data.caption);
        verify(!shown(page, "urlSection"));
        verify(!shown(page, "keySection"));
    }

    function test_ownKeyIsAPasswordAndIsStoredOnlyOnSave() {
        const page = createPage();
        choose(page, "byo_key");
        compare(find(page, "modeSection").caption, "Use your own OpenRouter key. Billed directly to your account.");
        const section = find(page, "keySection");
        verify(shown(page, "keySection"));
        verify(!shown(page, "urlSection"));
        compare(section.title, "API key");
        compare(section.caption, "Stored in your login keyring; never shown again.");
        const key = find(page, "keyField");
        compare(key.placeholderText, "sk-or-…");
        compare(key.echoMode, TextInput.Password);
        verify(key.inputMethodHints & Qt.ImhSensitiveData);
        verify(key.inputMethodHints & Qt.ImhNoPredictiveText);
        typeInto(key, "sk-or-secret");
        verify(fake.calls().indexOf("setProviderSettings") < 0);

        fake.setResult("setProviderSettings", {
            ok: true,
            message: "Saved. The key is stored in your login keyring.",
            stored: {
                mode: "byo_key",
                hasKey: true
            }
        });
        const save = find(page, "saveButton");
        compare(save.text, "Save provider settings");
        mouseClick(save);
        tryCompare(save, "text", "Saved ✓");
        compare(key.text, "");
        compare(section.title, "API key (stored; type to replace)");
        compare(key.placeholderText, "•••••••• (stored)");
        verify(!find(page, "saveProblem").visible);
        typeInto(key, "x");
        compare(save.text, "Save provider settings");
    }

    function test_refusedKeySaysWhyAndKeepsNothing() {
        const page = createPage();
        choose(page, "byo_key");
        typeInto(find(page, "keyField"), "sk-or-secret");
        fake.setResult("setProviderSettings", {
            ok: false,
            message: "Your login keyring stayed locked, so the key was not saved."
        });
        mouseClick(find(page, "saveButton"));
        const problem = find(page, "saveProblem");
        tryCompare(problem, "visible", true);
        compare(problem.text, "Your login keyring stayed locked, so the key was not saved.");
        compare(find(page, "saveButton").text, "Save provider settings");
        compare(find(page, "keyField").text, "");
        compare(find(page, "keySection").title, "API key");
    }

    function test_ownEndpointTellsWhatTheAddressMeans() {
        const page = createPage();
        choose(page, "byo_endpoint");
        compare(find(page, "modeSection").caption, "Point at any OpenAI-compatible endpoint with your own key.");
        compare(find(page, "urlSection").caption, "The OpenAI-compatible endpoint root.");
        const note = find(page, "noUrlNote");
        verify(note.visible);
        compare(note.text, "No base URL is set, so summaries are made on this computer until you set one.");

        const url = find(page, "urlField");
        const warning = find(page, "httpWarning");
        typeInto(url, "http://192.168.1.20:8080/v1");
        verify(!note.visible);
        // No key typed or stored: nothing would travel.
        verify(!warning.visible);
        typeInto(find(page, "keyField"), "k");
        verify(warning.visible);
        compare(warning.text, "This address uses plain http: your key would travel unencrypted to 192.168.1.20.");
        for (const address of ["http://127.0.0.1:8080/v1", "http://localhost:11434/v1", "https://llm.example.com/v1", "http://[::1]:8080/v1"]) {
            url.forceActiveFocus();
            url.selectAll();
            keyClick(Qt.Key_Delete);
            typeInto(url, address);
            verify(!warning.visible, address);
        }
    }

    function test_storedModeOutsideTheThreeSelectsNothing() {
        fake.setState("providerSettings", {
            mode: "experimental",
            hasKey: false
        });
        const page = createPage();
        for (const mode of ["proxy", "byo_key", "byo_endpoint"])
            verify(!find(page, "segment_" + mode).checked, mode);
        compare(find(page, "modeSection").caption, "");
        verify(!shown(page, "urlSection"));
        verify(!shown(page, "keySection"));
    }

    function test_aSaveInTheOtherWindowReachesFieldsNotBeingChanged() {
        const settings = createPage();
        const other = createPage();
        choose(other, "byo_endpoint");
        // Made last, so it is the one on top that the mouse reaches.
        const main = createPage();

        choose(main, "byo_key");
        typeInto(find(main, "keyField"), "sk-or-secret");
        fake.setResult("setProviderSettings", {
            ok: true,
            message: "Saved.",
            stored: {
                mode: "byo_key",
                hasKey: true
            }
        });
        mouseClick(find(main, "saveButton"));
        tryCompare(find(main, "saveButton"), "text", "Saved ✓");

        verify(find(settings, "segment_byo_key").checked);
        compare(find(settings, "keySection").title, "API key (stored; type to replace)");
        // A page with an unsaved choice keeps it, and learns that a key is stored.
        verify(find(other, "segment_byo_endpoint").checked);
        compare(find(other, "keySection").title, "API key (stored; type to replace)");
    }
}
