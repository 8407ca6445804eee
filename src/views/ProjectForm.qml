import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// Creates a project of client `clientId`, or edits `existing`: its name, billable flag,
// hourly rate, currency, and the keywords and repository paths that attribute activity to
// it. Everything else of the project, its application and domain hints included, stays as
// it was. Emits `saved` once the store confirmed the write, then `done`; a write the store
// refuses keeps the form and its input and says so. Until the store answers, the form does
// not save again. While the store has not answered,
// the form cannot be saved again.
Rectangle {
    id: root

    property real clientId: 0
    property string defaultCurrency: "USD"
    property var existing: null

    readonly property var loadedHints: existing ? (existing.hints ?? {}) : ({})
    readonly property string loadedRate: existing ? BillingText.rateText(existing.hourlyRate ?? null) : ""
    readonly property string loadedKeywords: (loadedHints.keywords ?? []).join(", ")
    readonly property string loadedRepos: (loadedHints.repoPaths ?? []).join(", ")
    readonly property string rateProblem: BillingText.rateProblem(rateField.text)
    // The save waiting for the store's answer; -1 when none is.
    property int request: -1
    readonly property bool canSave: BillingText.trimmed(nameField.text) !== "" && rateProblem === "" && request === -1
    property bool billable: true
    property string failure

    signal saved
    signal done

    function save() {
        const name = BillingText.trimmed(nameField.text);
        if (name === "" || rateProblem !== "" || root.request !== -1)
            return;
        // Untouched fields keep the stored values exactly: the rate is not read back from
        // its shortened text, and hints the form shows unchanged are handed back as they
        // came, so the store leaves their stored text alone.
        const rate = root.existing && rateField.text === root.loadedRate ? (root.existing.hourlyRate ?? null) : BillingText.readRate(rateField.text);
        const hintsTouched = keywordsField.text !== root.loadedKeywords || reposField.text !== root.loadedRepos;
        const hints = {
            "appNames": root.loadedHints.appNames ?? [],
            "domains": root.loadedHints.domains ?? [],
            "keywords": hintsTouched ? BillingText.parseList(keywordsField.text) : (root.loadedHints.keywords ?? []),
            "repoPaths": hintsTouched ? BillingText.parseList(reposField.text) : (root.loadedHints.repoPaths ?? [])
        };
        const project = root.existing ? Object.assign({}, root.existing) : {
            "clientId": root.clientId,
            "archived": false
        };
        project.name = name;
        project.billable = root.billable;
        project.currency = BillingText.normalizedCurrency(currencyField.text);
        project.hints = hints;
        if (rate === null || rate === undefined)
            delete project.hourlyRate;
        else
            project.hourlyRate = rate;
        root.request = root.existing ? Core.updateProject(project) : Core.createProject(project);
    }

    function finish(ok) {
        if (!ok) {
            root.failure = root.existing ? "Couldn't save the project: the database did not take the change. Your input is still here; try again." : "Couldn't create the project: the database did not take it. Your input is still here; try again.";
            return;
        }
        root.failure = "";
        root.saved();
        root.done();
    }

    Connections {
        target: Core

        function onChangeDone(token, ok) {
            if (token !== root.request)
                return;
            root.request = -1;
            root.finish(ok);
        }
    }

    implicitWidth: 480
    implicitHeight: column.implicitHeight + 48
    color: Theme.bg

    Component.onCompleted: {
        if (!existing) {
            currencyField.text = defaultCurrency;
            return;
        }
        nameField.text = existing.name ?? "";
        billable = existing.billable ?? false;
        rateField.text = loadedRate;
        currencyField.text = existing.currency ?? "";
        keywordsField.text = loadedKeywords;
        reposField.text = loadedRepos;
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 24
        spacing: 18

        Text {
            objectName: "formTitle"
            text: root.existing ? "Edit project" : "New project"
            textFormat: Text.PlainText
            font: Theme.font(20, Font.Bold)
            color: Theme.text
        }

        FieldSection {
            Layout.fillWidth: true
            title: "Name"

            FormField {
                id: nameField

                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: "Project name"
                Accessible.name: "Name"
                focus: true
                onAccepted: root.save()
            }
        }

        ToggleRow {
            objectName: "billableToggle"
            Layout.preferredWidth: 180
            title: "Billable"
            isOn: root.billable
            onToggled: on => root.billable = on
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                FieldSection {
                    Layout.alignment: Qt.AlignBottom
                    Layout.preferredWidth: 220
                    title: "Hourly rate"
                    caption: "Optional. Overrides the client default."

                    FormField {
                        id: rateField

                        objectName: "rateField"
                        Accessible.name: "Hourly rate"
                        Layout.preferredWidth: 140
                        placeholderText: "e.g. 150"
                        onAccepted: root.save()
                    }
                }

                FieldSection {
                    Layout.alignment: Qt.AlignBottom
                    title: "Currency"

                    FormField {
                        id: currencyField

                        objectName: "currencyField"
                        Accessible.name: "Currency"
                        Layout.preferredWidth: 100
                        placeholderText: "USD"
                        onAccepted: root.save()
                    }
                }

                Item {
                    Layout.fillWidth: true
                }
            }

            Text {
                objectName: "rateProblem"
                Layout.fillWidth: true
                visible: root.rateProblem !== ""
                text: root.rateProblem
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font(12)
                color: Theme.accent
            }
        }

        FieldSection {
            Layout.fillWidth: true
            title: "Attribution hints"
            caption: "Keywords/repos that identify this project in your activity (e.g. talvik-web, ostrel)"

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: hintFields.implicitHeight + 24
                radius: 10
                color: Theme.surface2
                border.color: Theme.border
                border.width: 1

                ColumnLayout {
                    id: hintFields

                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4

                        Text {
                            text: "Keywords"
                            textFormat: Text.PlainText
                            font: Theme.font(12, Font.Medium)
                            color: Theme.textMuted
                        }

                        FormField {
                            id: keywordsField

                            objectName: "keywordsField"
                            Accessible.name: "Keywords"
                            Layout.fillWidth: true
                            placeholderText: "talvik-web, ostrel"
                            onAccepted: root.save()
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4

                        Text {
                            text: "Repo paths"
                            textFormat: Text.PlainText
                            font: Theme.font(12, Font.Medium)
                            color: Theme.textMuted
                        }

                        FormField {
                            id: reposField

                            objectName: "reposField"
                            Accessible.name: "Repo paths"
                            Layout.fillWidth: true
                            placeholderText: "repo folder names, comma-separated"
                            onAccepted: root.save()
                        }
                    }
                }
            }
        }

        Text {
            objectName: "failure"
            Layout.fillWidth: true
            visible: root.failure !== ""
            text: root.failure
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font(13)
            color: Theme.accent
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Item {
                Layout.fillWidth: true
            }

            PillButton {
                raised: false
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: root.done()
            }

            PillButton {
                raised: false
                objectName: "saveButton"
                text: "Save"
                prominent: true
                enabled: root.canSave
                onClicked: root.save()
            }
        }
    }
}
