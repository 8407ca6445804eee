import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// One labelling question: what was noticed, a sample of it, and a category to answer with.
// The picked category belongs to the card and lasts while the question stays in the list.
Card {
    id: root

    // {id, subject, kind, totalMs, sample, status}
    property var suggestion: ({})
    // Category records offered, in order (the panel leaves out idle ones).
    property var categories: []
    // The name of the chosen category; empty until there is one.
    property string picked

    readonly property var names: ViewText.categoryNames(categories, false)

    function pickDefault() {
        if (root.picked === "" && root.names.length > 0)
            root.picked = root.names[0];
    }

    function answer() {
        const chosen = root.categories.find(c => c.name === root.picked);
        if (chosen)
            Core.answerSuggestion(root.suggestion, chosen.name, chosen.billableDefault === true);
    }

    objectName: "promptCard"
    implicitHeight: column.implicitHeight + 28
    onNamesChanged: pickDefault()
    Component.onCompleted: pickDefault()

    ColumnLayout {
        id: column

        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10

        Chip {
            objectName: "kindChip"
            text: ViewText.kindLabel(root.suggestion.kind ?? "")
            bg: Theme.surfaceHi
        }

        Text {
            objectName: "question"
            Layout.fillWidth: true
            text: ViewText.ask(root.suggestion.kind ?? "", Format.outside(root.suggestion.subject ?? ""), root.suggestion.totalMs ?? 0)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            // Read out, so that one who cannot see the card knows what Answer answers.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: Theme.font(14, Font.DemiBold)
            color: Theme.text
        }

        Card {
            Layout.fillWidth: true
            radius: 8
            fill: Theme.surface2
            implicitHeight: sample.implicitHeight + 12

            OutsideText {
                id: sample

                objectName: "sample"
                x: 8
                y: 6
                width: parent.width - 16
                source: root.suggestion.sample ?? ""
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.mono(11)
                color: Theme.textSubtle
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            ComboBox {
                id: picker

                objectName: "categoryPicker"
                Layout.fillWidth: true
                Layout.minimumWidth: 90
                Layout.maximumWidth: 150
                focusPolicy: Qt.StrongFocus
                model: root.names
                currentIndex: root.names.indexOf(root.picked)
                displayText: root.picked
                Accessible.name: "Category"
                Accessible.onPressAction: popup.open()
                font: Theme.font(13)
                onActivated: index => root.picked = root.names[index]

                contentItem: Text {
                    leftPadding: 10
                    rightPadding: 4
                    text: Format.outside(picker.displayText)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    font: picker.font
                    color: Theme.text
                }

                indicator: Icon {
                    x: picker.width - width - 8
                    y: (picker.height - height) / 2
                    name: "chevron.up.chevron.down"
                    size: 14
                    color: Theme.textSubtle
                }

                background: Rectangle {
                    implicitHeight: 30
                    radius: 8
                    color: Theme.surface2
                    border.width: picker.visualFocus ? 2 : 1
                    border.color: picker.visualFocus ? Theme.text : Theme.border
                }

                // The stock list, except that it holds its entries only while open. The card
                // goes away as soon as it is answered or dismissed, and Qt 6.4 tears a combo box
                // down list first: once the list had been opened, the entries it still held
                // took the app down with a segmentation fault as the card went.
                popup: Popup {
                    y: picker.height
                    width: picker.width
                    height: Math.min(contentItem.implicitHeight, picker.Window.height - topMargin - bottomMargin)
                    topMargin: 6
                    bottomMargin: 6
                    padding: 0

                    contentItem: ListView {
                        clip: true
                        implicitHeight: contentHeight
                        model: picker.popup.visible ? picker.delegateModel : null
                        currentIndex: picker.highlightedIndex
                        highlightMoveDuration: 0

                        Rectangle {
                            z: 10
                            width: parent.width
                            height: parent.height
                            color: "transparent"
                            border.color: Theme.borderStrong
                        }

                        ScrollIndicator.vertical: ScrollIndicator {
                        }
                    }

                    background: Rectangle {
                        color: Theme.surface
                    }
                }

                // Entries drawn as plain text: a category name is the user's own words.
                // Components below reach this file's ids, which qmllint of Qt 6.4 cannot follow.
                // qmllint disable unqualified
                delegate: ItemDelegate {
                    id: entry

                    required property string modelData
                    required property int index

                    width: ListView.view.width
                    text: modelData
                    Accessible.onPressAction: clicked()
                    highlighted: picker.highlightedIndex === index
                    font: picker.font

                    contentItem: Text {
                        text: Format.outside(entry.text)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                        font: entry.font
                        color: Theme.text
                    }

                    background: Rectangle {
                        color: entry.highlighted ? Theme.surfaceHi : "transparent"
                    }
                }
                // qmllint enable unqualified
            }

            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
            }

            PlainTextButton {
                objectName: "dismiss"
                text: "Dismiss"
                help: "Never ask about this again"
                onClicked: Core.dismissSuggestion(root.suggestion)
            }

            PillButton {
                objectName: "answer"
                text: "Answer"
                enabled: root.picked !== ""
                onClicked: root.answer()
            }
        }
    }
}
