import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The tray panel: the recording state with Record / Stop, the labelling questions the core
// raises, and the way to the main window, the settings, the update check and quitting.
Rectangle {
    id: root

    // The categories a question can be answered with (idle ones are never offered), read
    // again each time the panel opens.
    readonly property var categories: Core.categories
    readonly property var answerable: categories.filter(c => c.isIdle !== true)

    // Called when the panel comes on screen.
    function load() {
        Core.reloadData();
        Core.refreshSuggestions();
    }

    // Gives the keyboard to the panel's first control (the Record button).
    function focusFirst() {
        root.forceActiveFocus();
        const first = root.nextItemInFocusChain(true);
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason);
    }

    // 360 wide: the footer wraps rather than widening it.
    implicitWidth: 360
    implicitHeight: column.implicitHeight
    color: Theme.bg

    ColumnLayout {
        id: column

        width: parent.width
        spacing: 0

        MenuBarHeader {
            Layout.fillWidth: true
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.border
        }

        ScrollView {
            id: scroll

            objectName: "prompts"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(prompts.implicitHeight, Core.pendingSuggestions.length > 0 ? 460 : prompts.implicitHeight)
            contentWidth: availableWidth
            ScrollBar.vertical.policy: prompts.implicitHeight > height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            ColumnLayout {
                id: prompts

                x: 16
                width: scroll.availableWidth - 32
                spacing: 12

                Item {
                    implicitHeight: 4
                }

                SidebarSectionLabel {
                    title: "Personalization"
                }

                EmptyCard {
                    objectName: "noQuestions"
                    Layout.fillWidth: true
                    visible: Core.pendingSuggestions.length === 0
                    message: "Tavro will ask here when it notices a recurring activity worth labelling."
                }

                // Components below reach this file's ids, which qmllint of Qt 6.4 cannot follow.
                // qmllint disable unqualified
                Repeater {
                    model: KeyedListModel {
                        keyField: "id"
                        items: Core.pendingSuggestions
                    }

                    PromptCard {
                        required property var item

                        Layout.fillWidth: true
                        suggestion: item
                        categories: root.answerable
                    }
                }
                // qmllint enable unqualified

                Item {
                    implicitHeight: 4
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.border
        }

        MenuBarFooter {
            id: footer

            Layout.fillWidth: true
        }
    }
}
