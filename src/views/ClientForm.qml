import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// Creates a client, or edits the name, default rate and currency of `existing` and keeps
// its other fields. Emits `saved` once the store confirmed the write, then `done`; a write
// the store refuses keeps the form and its input and says so. Until the store answers, the
// form does not save again.
Rectangle {
    id: root

    property var existing: null

    // The rate text as the form filled it in: left as it is, the stored number is saved
    // unchanged rather than read back from its shortened text.
    readonly property string loadedRate: existing ? BillingText.rateText(existing.defaultRate ?? null) : ""
    readonly property string rateProblem: BillingText.rateProblem(rateField.text)
    // The save waiting for the store's answer; -1 when none is.
    property int request: -1
    readonly property bool canSave: BillingText.trimmed(nameField.text) !== "" && rateProblem === "" && request === -1
    property string failure

    signal saved
    signal done

    function save() {
        const name = BillingText.trimmed(nameField.text);
        if (name === "" || rateProblem !== "" || root.request !== -1)
            return;
        const rate = root.existing && rateField.text === root.loadedRate ? (root.existing.defaultRate ?? null) : BillingText.readRate(rateField.text);
        const client = root.existing ? Object.assign({}, root.existing) : {
            "roundingIncrementMin": 0,
            "roundingMode": "nearest",
            "archived": false
        };
        client.name = name;
        client.currency = BillingText.normalizedCurrency(currencyField.text);
        if (rate === null || rate === undefined)
            delete client.defaultRate;
        else
            client.defaultRate = rate;
        root.request = root.existing ? Core.updateClient(client) : Core.createClient(client);
    }

    function finish(ok) {
        if (!ok) {
            root.failure = root.existing ? "Couldn't save the client: the database did not take the change. Your input is still here; try again." : "Couldn't create the client: the database did not take it. Your input is still here; try again.";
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

    implicitWidth: 440
    implicitHeight: column.implicitHeight + 48
    color: Theme.bg

    Component.onCompleted: {
        if (!existing)
            return;
        nameField.text = existing.name ?? "";
        rateField.text = loadedRate;
        currencyField.text = existing.currency ?? "";
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 24
        spacing: 20

        Text {
            objectName: "formTitle"
            text: root.existing ? "Edit client" : "New client"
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
                placeholderText: "Client name"
                Accessible.name: "Name"
                focus: true
                onAccepted: root.save()
            }
        }

        FieldSection {
            Layout.fillWidth: true
            title: "Default rate"
            caption: "Optional. The client's standard hourly rate."

            FormField {
                id: rateField

                objectName: "rateField"
                Layout.preferredWidth: 140
                placeholderText: "e.g. 150"
                Accessible.name: "Default rate"
                onAccepted: root.save()
            }

            Text {
                objectName: "rateProblem"
                Layout.fillWidth: true
                Layout.topMargin: 4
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
            title: "Currency"

            FormField {
                id: currencyField

                objectName: "currencyField"
                Accessible.name: "Currency"
                Layout.preferredWidth: 100
                placeholderText: "USD"
                text: "USD"
                onAccepted: root.save()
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
