import QtQuick
import QtTest
import Tavro

// The fake core's own methods (setResult, reset, ...) are unknown to qmllint's Core.
// qmllint disable type
TestCase {
    id: test

    name: "ClientsProjects"
    width: 900
    height: 800
    visible: true
    when: windowShown

    readonly property var acme: ({
            "id": 1,
            "name": "Acme",
            "defaultRate": 150,
            "currency": "USD",
            "roundingIncrementMin": 15,
            "roundingMode": "up",
            "archived": false
        })
    readonly property var beta: ({
            "id": 2,
            "name": "beta",
            "currency": "EUR",
            "roundingIncrementMin": 0,
            "roundingMode": "nearest",
            "archived": false
        })
    readonly property var billing: ({
            "id": 10,
            "clientId": 1,
            "name": "Billing",
            "description": "Invoices",
            "billable": true,
            "hourlyRate": 150.5,
            "costRate": 40,
            "currency": "USD",
            "budgetHours": 12,
            "archived": false,
            "hints": {
                "appNames": ["Code"],
                "domains": ["acme.test"],
                "keywords": ["a", "b"],
                "repoPaths": ["c"]
            }
        })
    readonly property var zeta: ({
            "id": 11,
            "clientId": 1,
            "name": "Zeta",
            "billable": false,
            "currency": "USD",
            "archived": false,
            "hints": {
                "appNames": ["Mail"],
                "domains": ["zeta.test"],
                "keywords": [],
                "repoPaths": []
            }
        })

    Component {
        id: pageComponent

        ClientsProjectsPage {
            width: 900
            height: 800
        }
    }

    Component {
        id: clientFormComponent

        ClientForm {}
    }

    Component {
        id: projectFormComponent

        ProjectForm {}
    }

    // The arguments of the latest call of `operation`.
    function lastArgs(operation) {
        const calls = Core.callArgs(operation);
        return calls.length > 0 ? calls[calls.length - 1] : [];
    }

    function kids(item) {
        const list = [];
        for (let i = 0; i < item.children.length; ++i)
            list.push(item.children[i]);
        return list;
    }

    function findAll(item, name) {
        let found = item.objectName === name ? [item] : [];
        for (const child of kids(item))
            found = found.concat(findAll(child, name));
        return found;
    }

    function find(item, name) {
        const all = findAll(item, name);
        return all.length > 0 ? all[0] : null;
    }

    function visibleTexts(item, name) {
        return findAll(item, name).filter(t => t.visible).map(t => t.text);
    }

    function init() {
        Core.reset();
        Core.setState("clients", [acme, beta]);
        Core.setState("projects", [billing, zeta]);
        Core.setState("projectTotals", {
            "10": {
                "ms": 5400000,
                "billableMs": 3600000
            }
        });
    }

    function makePage() {
        const page = createTemporaryObject(pageComponent, test);
        waitForRendering(page);
        return page;
    }

    function test_cardsShowRatesHoursAndHints() {
        const page = makePage();
        compare(visibleTexts(page, "clientName"), ["Acme", "beta"]);
        compare(visibleTexts(page, "clientRate"), ["Default 150 USD/h", "EUR"]);
        compare(visibleTexts(page, "projectName"), ["Billing", "Zeta"]);
        compare(visibleTexts(page, "billableChip"), ["billable", "non-billable"]);
        compare(visibleTexts(page, "rateChip"), ["150.5 USD/h"]);
        compare(visibleTexts(page, "hours"), ["1.5h \u00b7 1.0h billable", "0h"]);
        // Application names and domains are never shown.
        compare(visibleTexts(page, "matches"), ["Matches a, b, c"]);
        compare(visibleTexts(page, "noProjects"), ["No projects yet."]);
        verify(!find(page, "emptyCard").visible);
    }

    function test_noClientsShowsTheEmptyCard() {
        Core.setState("clients", []);
        Core.setState("projects", []);
        const page = makePage();
        const empty = find(page, "emptyCard");
        verify(empty.visible);
        compare(empty.message, "No clients yet. Add a client and its projects to attribute and bill your time.");
        compare(findAll(page, "clientCard").length, 0);
    }

    function test_labels_data() {
        return [{
                "tag": "whole rate",
                "rate": 150,
                "label": "150 USD/h"
            }, {
                "tag": "fraction",
                "rate": 150.5,
                "label": "150.5 USD/h"
            }, {
                "tag": "exponent from a million",
                "rate": 1234567,
                "label": "1.23457e+06 USD/h"
            }, {
                "tag": "six significant digits",
                "rate": 1234.567,
                "label": "1234.57 USD/h"
            }, {
                "tag": "no rate",
                "rate": null,
                "label": ""
            }];
    }

    function test_labels(data) {
        compare(BillingText.rateLabel(data.rate, "USD"), data.label);
    }

    function test_hoursLabel() {
        compare(BillingText.hoursLabel(undefined), "0h");
        compare(BillingText.hoursLabel({
            "ms": 0,
            "billableMs": 0
        }), "0h");
        compare(BillingText.hoursLabel({
            "ms": 1,
            "billableMs": 0
        }), "0.0h \u00b7 0.0h billable");
        compare(BillingText.hoursLabel({
            "ms": 45000000,
            "billableMs": 180000
        }), "12.5h \u00b7 0.1h billable");
    }

    function test_archivingAClientWithoutProjectsAsksNothing() {
        const page = makePage();
        const menu = findAll(page, "clientMenuButton")[1].menu;
        menu.itemAt(1).triggered();
        compare(lastArgs("archiveClient"), [2]);
        verify(!page.archivePrompt.visible);
    }

    function test_archivingAClientWithProjectsAsksFirst_data() {
        return [{
                "tag": "one project",
                "projects": [billing],
                "message": "Acme has 1 project. Archiving hides the client and its projects from the lists."
            }, {
                "tag": "two projects",
                "projects": [billing, zeta],
                "message": "Acme has 2 projects. Archiving hides the client and its projects from the lists."
            }];
    }

    function test_archivingAClientWithProjectsAsksFirst(data) {
        Core.setState("projects", data.projects);
        const page = makePage();
        findAll(page, "clientMenuButton")[0].menu.itemAt(1).triggered();
        const prompt = page.archivePrompt;
        tryVerify(() => prompt.opened);
        compare(find(prompt.contentItem, "archiveTitle").text, "Archive Acme?");
        compare(find(prompt.contentItem, "archiveMessage").text, data.message);
        verify(!Core.calls().includes("archiveClient"));

        find(prompt.contentItem, "archiveCancel").clicked();
        tryVerify(() => !prompt.visible);
        verify(!Core.calls().includes("archiveClient"));
        compare(page.clientPendingArchive, null);

        findAll(page, "clientMenuButton")[0].menu.itemAt(1).triggered();
        tryVerify(() => prompt.opened);
        find(prompt.contentItem, "archiveConfirm").clicked();
        tryVerify(() => !prompt.visible);
        compare(lastArgs("archiveClient"), [1]);
    }

    function test_archivingAProject() {
        const page = makePage();
        find(page, "projectMenuButton").menu.itemAt(1).triggered();
        compare(lastArgs("archiveProject"), [10]);
    }

    function test_sheetsOpenTheRightForm() {
        const page = makePage();
        find(page, "addClientButton").clicked();
        tryVerify(() => page.form !== null);
        compare(find(page.form, "formTitle").text, "New client");
        find(page.form, "cancelButton").clicked();
        tryVerify(() => page.form === null);

        findAll(page, "addProjectButton")[1].clicked();
        tryVerify(() => page.form !== null);
        compare(find(page.form, "formTitle").text, "New project");
        compare(find(page.form, "currencyField").text, "EUR");
        compare(page.form.clientId, 2);
        find(page.form, "nameField").text = "Gamma";
        find(page.form, "saveButton").clicked();
        // The sheet stays until the store took the project.
        verify(page.form !== null);
        tryVerify(() => page.form === null);
        compare(lastArgs("createProject")[0].clientId, 2);

        find(page, "projectMenuButton").menu.itemAt(0).triggered();
        tryVerify(() => page.form !== null);
        compare(find(page.form, "formTitle").text, "Edit project");
        compare(find(page.form, "nameField").text, "Billing");
    }

    // --- Client form ---

    function makeClientForm(existing) {
        const form = createTemporaryObject(clientFormComponent, test, {
            "existing": existing ?? null
        });
        waitForRendering(form);
        return form;
    }

    function test_clientRates_data() {
        return [{
                "tag": "whole",
                "text": "150",
                "rate": 150
            }, {
                "tag": "fraction",
                "text": "150.50",
                "rate": 150.5
            }, {
                "tag": "exponent",
                "text": "1e3",
                "rate": 1000
            }, {
                "tag": "surrounding blanks",
                "text": "  42 ",
                "rate": 42
            }, {
                "tag": "negative",
                "text": "-5",
                "rate": -5
            }, {
                "tag": "empty",
                "text": "",
                "rate": undefined
            }];
    }

    function test_clientRates(data) {
        const form = makeClientForm();
        find(form, "nameField").text = "  Acme  ";
        find(form, "rateField").text = data.text;
        find(form, "currencyField").text = " usd ";
        verify(find(form, "saveButton").enabled);
        find(form, "saveButton").clicked();
        const stored = lastArgs("createClient")[0];
        compare(stored.name, "Acme");
        compare(stored.currency, "USD");
        compare(stored.defaultRate, data.rate);
        compare(stored.roundingMode, "nearest");
    }

    function test_rateThatIsNoNumberBlocksSave_data() {
        return ["1,50", "$150", "inf", "nan", "-infinity", "1e999", "150abc", "\n150"].map(t => ({
                    "tag": JSON.stringify(t),
                    "text": t
                }));
    }

    function test_rateThatIsNoNumberBlocksSave(data) {
        const form = makeClientForm();
        find(form, "nameField").text = "Acme";
        find(form, "rateField").text = data.text;
        verify(!find(form, "saveButton").enabled);
        verify(find(form, "rateProblem").visible);
        form.save();
        verify(!Core.calls().includes("createClient"));
    }

    function test_blankNameBlocksSave() {
        const form = makeClientForm();
        find(form, "nameField").text = " \t ";
        verify(!find(form, "saveButton").enabled);
        find(form, "nameField").text = "a";
        verify(find(form, "saveButton").enabled);
    }

    function test_currency_data() {
        return [{
                "tag": "empty",
                "text": "",
                "code": "USD"
            }, {
                "tag": "blank",
                "text": "   ",
                "code": "USD"
            }, {
                "tag": "lower",
                "text": "eur",
                "code": "EUR"
            }, {
                "tag": "full case mapping",
                "text": "stra\u00dfe",
                "code": "STRASSE"
            }];
    }

    function test_currency(data) {
        compare(BillingText.normalizedCurrency(data.text), data.code);
    }

    function test_editingAClientKeepsWhatTheFormDoesNotShow() {
        const client = Object.assign({}, acme, {
            "defaultRate": 1234.567
        });
        const form = makeClientForm(client);
        compare(find(form, "formTitle").text, "Edit client");
        compare(find(form, "rateField").text, "1234.57");
        let saved = 0;
        form.saved.connect(() => saved++);
        find(form, "nameField").text = "Acme Corp";
        find(form, "saveButton").clicked();
        // Saved once the store answered, and not again before.
        verify(!find(form, "saveButton").enabled);
        tryVerify(() => saved === 1);
        const stored = lastArgs("updateClient")[0];
        compare(stored.name, "Acme Corp");
        // The untouched rate keeps its stored number, not the field's shortened text.
        compare(stored.defaultRate, 1234.567);
        compare(stored.id, 1);
        compare(stored.roundingIncrementMin, 15);
        compare(stored.roundingMode, "up");
        compare(stored.archived, false);

        find(form, "rateField").text = "";
        find(form, "saveButton").clicked();
        verify(!("defaultRate" in lastArgs("updateClient")[0]));
    }

    function test_refusedSaveKeepsTheFormAndSaysSo() {
        const form = makeClientForm(acme);
        Core.setResult("updateClient", false);
        let done = 0;
        form.done.connect(() => done++);
        find(form, "nameField").text = "Renamed";
        find(form, "saveButton").clicked();
        tryVerify(() => find(form, "failure").visible);
        compare(done, 0);
        verify(find(form, "saveButton").enabled);
        compare(find(form, "nameField").text, "Renamed");
    }

    // --- Project form ---

    function makeProjectForm(properties) {
        const form = createTemporaryObject(projectFormComponent, test, properties);
        waitForRendering(form);
        return form;
    }

    function test_newProjectStartsBillableInTheClientsCurrency() {
        const form = makeProjectForm({
            "clientId": 2,
            "defaultCurrency": "EUR"
        });
        compare(find(form, "formTitle").text, "New project");
        verify(form.billable);
        compare(find(form, "currencyField").text, "EUR");
        find(form, "nameField").text = "Gamma";
        find(form, "keywordsField").text = "a, ,,b";
        find(form, "reposField").text = "x,x";
        find(form, "saveButton").clicked();
        const stored = lastArgs("createProject")[0];
        compare(stored.clientId, 2);
        compare(stored.billable, true);
        compare(stored.currency, "EUR");
        compare(stored.hints, {
            "appNames": [],
            "domains": [],
            "keywords": ["a", "b"],
            "repoPaths": ["x", "x"]
        });
        verify(!("hourlyRate" in stored));
    }

    function test_editingAProjectKeepsWhatTheFormDoesNotShow() {
        const form = makeProjectForm({
            "existing": billing
        });
        compare(find(form, "formTitle").text, "Edit project");
        compare(find(form, "keywordsField").text, "a, b");
        compare(find(form, "reposField").text, "c");
        compare(find(form, "rateField").text, "150.5");
        find(form, "saveButton").clicked();
        let stored = lastArgs("updateProject")[0];
        compare(stored.hints, billing.hints);
        compare(stored.description, "Invoices");
        compare(stored.costRate, 40);
        compare(stored.budgetHours, 12);
        compare(stored.clientId, 1);
        compare(stored.hourlyRate, 150.5);
        tryVerify(() => form.request === -1);

        find(form, "keywordsField").text = "a, d";
        find(form, "billableToggle").toggled(false);
        find(form, "saveButton").clicked();
        stored = lastArgs("updateProject")[0];
        compare(stored.hints, {
            "appNames": ["Code"],
            "domains": ["acme.test"],
            "keywords": ["a", "d"],
            "repoPaths": ["c"]
        });
        compare(stored.billable, false);
    }

    function test_refusedProjectCreateKeepsTheForm() {
        const form = makeProjectForm({
            "clientId": 99
        });
        Core.setResult("createProject", false);
        let done = 0;
        form.done.connect(() => done++);
        find(form, "nameField").text = "Orphan";
        find(form, "saveButton").clicked();
        tryVerify(() => find(form, "failure").visible);
        compare(done, 0);
        find(form, "rateField").text = "nan";
        verify(!find(form, "saveButton").enabled);
    }
}
