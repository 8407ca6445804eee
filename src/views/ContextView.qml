import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// What the user is working on: today's intent (kept per local date) and a free-form
// reference sheet, both per-user preferences. Re-attributing today passes the intent to the
// model as an extra hint and says how many work blocks were written.
PageScroll {
    id: page

    objectName: "contextPage"

    property bool attributing: false
    // The last re-attribution started here: {written, busy}, or null when there is none or
    // the intent was edited since.
    property var attributed: null
    property int request: -1

    readonly property string resultText: {
        if (!attributed)
            return "";
        if (attributed.busy)
            return "Another attribution is running; try again in a moment.";
        return PageRules.blocksUpdated(attributed.written);
    }

    maxWidth: 680
    spacing: 24

    function runAttribution() {
        page.attributing = true;
        // An empty intent passes none; anything else goes as typed, blanks included.
        page.request = Core.runAttribution(Format.startOfTodayMs(), Date.now(), intentField.text);
    }

    Connections {
        target: Core

        function onAttributionDone(token: int, written: int, busy: bool) {
            if (token !== page.request)
                return;
            page.attributed = {
                written: written,
                busy: busy
            };
            page.attributing = false;
        }
    }

    PageHeader {
        Layout.fillWidth: true
        title: "Your Context"
        subtitle: "What the AI should know when naming your activity."
    }

    Card {
        Layout.fillWidth: true
        Layout.preferredHeight: sections.implicitHeight + 40
        radius: 16

        // A positioner, not a layout: with two wrapped-caption sections in one layout the
        // first kept the caption height of its first, narrow pass and its action row ran
        // into the second section's title.
        Column {
            id: sections

            x: 20
            y: 20
            width: parent.width - 40
            spacing: 20

            FieldSection {
                width: parent.width
                title: "Today's intent"
                caption: "What are you focused on today? Sharpens project attribution."

                PreferenceField {
                    id: intentField

                    objectName: "intentField"
                    Layout.fillWidth: true
                    placeholderText: "e.g. Ship the invoice export for Acme"
                    stored: Preferences.intent
                    Accessible.name: "Today's intent"
                    onEdited: text => {
                        Preferences.intent = text;
                        page.attributed = null;
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    spacing: 12

                    CapsuleButton {
                        objectName: "reattributeButton"
                        text: page.attributing ? "Re-attributing…" : "Re-attribute today"
                        enabled: !page.attributing
                        onClicked: page.runAttribution()
                    }

                    Text {
                        objectName: "attributionResult"
                        Layout.fillWidth: true
                        visible: page.resultText !== ""
                        text: page.resultText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.font(12)
                        color: Theme.textSubtle
                    }
                }
            }

            FieldSection {
                width: parent.width
                title: "Reference sheet"
                caption: "Role, tools, links, writing style, vocabulary: anything the AI should know."

                PreferenceArea {
                    objectName: "referenceArea"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 220
                    stored: Preferences.reference
                    Accessible.name: "Reference sheet"
                    onEdited: text => Preferences.reference = text
                }
            }
        }
    }
}
