import QtQuick
import QtTest
import Tavro

TestCase {
    id: testCase

    name: "ContextPage"
    // The tests' fake core, with the setters the interface does not have.
    readonly property var fake: Core
    visible: true
    when: windowShown
    width: 700
    height: 800

    Component {
        id: pageComponent

        ContextView {
            width: 700
            height: 800
        }
    }

    function init() {
        fake.reset()
        Preferences.reference = "";
        Preferences.intent = "";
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

    function pad(n) {
        return (n < 10 ? "0" : "") + n;
    }

    function test_intentIsKeptUnderTodaysDate() {
        const now = new Date();
        compare(Preferences.todayKey(), "tavro.context.intent." + now.getFullYear() + "-" + pad(now.getMonth() + 1) + "-" + pad(now.getDate()));
        const page = createPage();
        const field = find(page.contentItem, "intentField");
        compare(field.placeholderText, "e.g. Ship the invoice export for Acme");
        typeInto(field, " Ship ");
        compare(Preferences.value(Preferences.todayKey()), " Ship ");
        // Cleared, the key stays with an empty text.
        field.selectAll();
        keyClick(Qt.Key_Delete);
        compare(Preferences.value(Preferences.todayKey(), "absent"), "");
        // A page opened later shows what is stored.
        Preferences.intent = "Acme export";
        compare(find(createPage().contentItem, "intentField").text, "Acme export");
    }

    function test_resultTextCountsBlocks_data() {
        return [
            {
                tag: "none",
                reply: {
                    written: 0,
                    busy: false
                },
                text: "0 blocks updated"
            },
            {
                tag: "one",
                reply: {
                    written: 1,
                    busy: false
                },
                text: "1 block updated"
            },
            {
                tag: "two",
                reply: {
                    written: 2,
                    busy: false
                },
                text: "2 blocks updated"
            },
            {
                tag: "busy",
                reply: {
                    written: 0,
                    busy: true
                },
                text: "Another attribution is running; try again in a moment."
            }
        ];
    }

    function test_resultTextCountsBlocks(data) {
        fake.setResult("runAttribution", data.reply);
        const page = createPage();
        const field = find(page.contentItem, "intentField");
        typeInto(field, "Invoices");
        const button = find(page.contentItem, "reattributeButton");
        const result = find(page.contentItem, "attributionResult");
        compare(button.text, "Re-attribute today");
        verify(!result.visible);
        mouseClick(button);
        // Running: the label changes and a second press is impossible.
        compare(button.text, "Re-attributing…");
        verify(!button.enabled);
        tryCompare(button, "text", "Re-attribute today");
        verify(button.enabled);
        verify(result.visible);
        compare(result.text, data.text);
        // The typed intent stays, also when another attribution was running.
        compare(field.text, "Invoices");
        // Editing the intent hides the result at once.
        typeInto(field, "!");
        verify(!result.visible);
    }

    function test_sectionsDoNotOverlapAfterAResize() {
        const page = createPage();
        const button = find(page.contentItem, "reattributeButton");
        const field = find(page.contentItem, "intentField");
        // The reference sheet's section: the editor sits in the section's control slot.
        const second = find(page.contentItem, "referenceArea").parent.parent;
        for (const width of [700, 320, 700]) {
            page.width = width;
            waitForRendering(page);
            const fieldTop = field.mapToItem(page, 0, 0).y;
            const buttonBottom = button.mapToItem(page, 0, button.height).y;
            const secondTop = second.mapToItem(page, 0, 0).y;
            verify(fieldTop < buttonBottom, "field above the button at " + width);
            verify(buttonBottom + 20 <= secondTop, "the action row ends " + (secondTop - buttonBottom) + " above the reference sheet at " + width);
        }
    }

    function test_twoPagesShareThePreferencesWithoutOverwritingAnEdit() {
        const main = createPage();
        const settings = createPage();
        const mainSheet = find(main.contentItem, "referenceArea");
        const settingsSheet = find(settings.contentItem, "referenceArea");

        typeInto(mainSheet, "Rust");
        compare(Preferences.reference, "Rust");
        compare(settingsSheet.text, "Rust");
        typeInto(find(main.contentItem, "intentField"), "Ship");
        compare(find(settings.contentItem, "intentField").text, "Ship");

        // While a field is being edited, a change made elsewhere waits for the edit to end.
        settingsSheet.forceActiveFocus();
        verify(settingsSheet.editing);
        Preferences.reference = "Rust, Go";
        compare(settingsSheet.text, "Rust");
        mainSheet.forceActiveFocus();
        compare(settingsSheet.text, "Rust, Go");
        compare(mainSheet.text, "Rust, Go");
    }
}
