import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// Where summaries and attribution are computed: the hosted proxy, the user's own key at
// OpenRouter, or any OpenAI-compatible endpoint with the user's own key. Input stays on the
// page until Save; the key typed goes to the core only in the save call, and the stored key
// never comes back: the page learns only whether one is stored.
PageScroll {
    id: page

    objectName: "providerPage"

    property string mode: "proxy"
    property string baseUrl: ""
    property bool hasKey: false
    property bool saved: false
    property bool saving: false
    // Why the last save did not hold; empty after a save that did and after any edit.
    property string problem: ""
    // The user changed these since they were loaded or saved: a save made in the other
    // window leaves them alone.
    property bool modeEdited: false
    property bool urlEdited: false
    property int request: -1

    readonly property bool showsKeyFields: mode === "byo_key" || mode === "byo_endpoint"
    readonly property bool keyTyped: keyField.length > 0
    readonly property bool hostedService: Core.hostedServiceConfigured()
    readonly property var modes: [
        {
            value: "proxy",
            label: "Tavro Proxy",
            help: hostedService ? "Free tier. Requests route through the Tavro proxy; no key needed." : "This build of Tavro runs no hosted service, so summaries are made on this computer until you set your own key or endpoint."
        },
        {
            value: "byo_key",
            label: "BYO Key",
            help: "Use your own OpenRouter key. Billed directly to your account."
        },
        {
            value: "byo_endpoint",
            label: "BYO Endpoint",
            help: "Point at any OpenAI-compatible endpoint with your own key."
        }
    ]
    readonly property string modeHelp: modes.find(m => m.value === mode)?.help ?? ""

    maxWidth: 640
    spacing: 24

    // Takes what is stored; fields the user is changing keep their input unless `all`.
    function take(view, all) {
        if ((all || !page.modeEdited) && (view.mode ?? "") !== "")
            page.mode = view.mode;
        if ((all || !page.urlEdited) && !urlField.activeFocus)
            page.baseUrl = view.byokBaseUrl ?? "";
        page.hasKey = view.hasKey === true;
    }

    function load() {
        Preferences.reloadProvider();
        page.take(Preferences.provider, true);
    }

    function edited() {
        page.saved = false;
        page.problem = "";
    }

    function save() {
        const update = {
            mode: page.mode
        };
        if (page.mode === "byo_endpoint" && page.baseUrl !== "")
            update.byokBaseUrl = page.baseUrl;
        if (keyField.text !== "")
            update.byokApiKey = keyField.text;
        page.saving = true;
        page.request = Core.setProviderSettings(update);
    }

    // The stored settings were read again before the answer came.
    function finishSave(ok, message) {
        page.takeSaved(Preferences.provider, ok, message);
    }

    function takeSaved(view, ok, message) {
        // The typed key is dropped whether or not it was stored: it never stays in the page.
        keyField.clear();
        page.hasKey = view.hasKey === true;
        if (view.byokBaseUrl !== undefined && view.byokBaseUrl !== null)
            page.baseUrl = view.byokBaseUrl;
        page.saving = false;
        page.saved = ok;
        page.problem = ok ? "" : message;
        if (ok) {
            page.modeEdited = false;
            page.urlEdited = false;
        }
    }

    Component.onCompleted: load()
    // The field's own binding ends at the first keystroke; loads and saves reach it here.
    onBaseUrlChanged: if (urlField.text !== baseUrl)
        urlField.text = baseUrl

    Connections {
        target: Core

        function onProviderSettingsSaved(token: int, ok: bool, message: string) {
            if (token === page.request)
                page.finishSave(ok, message);
        }
    }

    Connections {
        target: Preferences

        function onProviderChanged() {
            if (!page.saving)
                page.take(Preferences.provider, false);
        }
    }

    PageHeader {
        Layout.fillWidth: true
        title: "AI Provider"
        subtitle: "Where summaries and attribution are computed."
    }

    Card {
        Layout.fillWidth: true
        Layout.preferredHeight: sections.implicitHeight + 40
        radius: 16

        ColumnLayout {
            id: sections

            x: 20
            y: 20
            width: parent.width - 40
            spacing: 16

            FieldSection {
                objectName: "modeSection"
                Layout.fillWidth: true
                title: "Mode"
                caption: page.modeHelp

                SegmentedPicker {
                    objectName: "modePicker"
                    accessibleName: "Mode"
                    options: page.modes
                    current: page.mode
                    onActivated: value => {
                        if (value === page.mode)
                            return;
                        page.mode = value;
                        page.modeEdited = true;
                        page.edited();
                    }
                }
            }

            FieldSection {
                objectName: "urlSection"
                Layout.fillWidth: true
                visible: page.mode === "byo_endpoint"
                title: "Base URL"
                caption: "The OpenAI-compatible endpoint root."

                TextField {
                    id: urlField

                    objectName: "urlField"
                    Layout.fillWidth: true
                    text: page.baseUrl
                    placeholderText: "https://llm.example.com/v1"
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 9
                    bottomPadding: 9
                    selectByMouse: true
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    font: Theme.font(13)
                    color: Theme.text
                    placeholderTextColor: Theme.textTertiary
                    Accessible.name: "Base URL"
                    onTextEdited: {
                        page.baseUrl = text;
                        page.urlEdited = true;
                        page.edited();
                    }

                    background: Rectangle {
                        radius: 8
                        color: Theme.bg
                        border.color: urlField.activeFocus ? Theme.borderStrong : Theme.border
                        border.width: 1
                    }
                }

                Text {
                    objectName: "noUrlNote"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    visible: page.baseUrl === ""
                    text: "No base URL is set, so summaries are made on this computer until you set one."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font(12)
                    color: Theme.textSubtle
                }

                Text {
                    objectName: "httpWarning"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    visible: PageRules.exposesKey(page.baseUrl) && (page.hasKey || page.keyTyped)
                    text: "This address uses plain http: your key would travel unencrypted to " + PageRules.hostOf(page.baseUrl) + "."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Theme.font(12, Font.DemiBold)
                    color: Theme.accent
                }
            }

            FieldSection {
                objectName: "keySection"
                Layout.fillWidth: true
                visible: page.showsKeyFields
                title: page.hasKey ? "API key (stored; type to replace)" : "API key"
                caption: "Stored in your login keyring; never shown again."

                // A password field: hidden text, nothing to copy, no prediction or learning.
                TextField {
                    id: keyField

                    objectName: "keyField"
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    passwordCharacter: "•"
                    inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    placeholderText: page.hasKey ? "•••••••• (stored)" : "sk-or-…"
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 9
                    bottomPadding: 9
                    selectByMouse: false
                    persistentSelection: false
                    font: Theme.font(13)
                    color: Theme.text
                    placeholderTextColor: Theme.textTertiary
                    Accessible.name: "API key"
                    onTextEdited: page.edited()

                    background: Rectangle {
                        radius: 8
                        color: Theme.bg
                        border.color: keyField.activeFocus ? Theme.borderStrong : Theme.border
                        border.width: 1
                    }
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        CapsuleButton {
            objectName: "saveButton"
            prominent: true
            textSize: 14
            leftPadding: 16
            rightPadding: 16
            topPadding: 9
            bottomPadding: 9
            text: page.saved ? "Saved ✓" : "Save provider settings"
            enabled: !page.saving
            onClicked: page.save()
        }

        Text {
            objectName: "saveProblem"
            Layout.fillWidth: true
            visible: page.problem !== ""
            text: page.problem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.font(12)
            color: Theme.accent
        }
    }
}
