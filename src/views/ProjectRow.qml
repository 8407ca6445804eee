import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// One project of a client card: name, billable chip, rate chip, hours so far and the
// keywords and repository paths it matches, with its Edit and Archive menu.
Card {
    id: root

    property var project: ({})
    // {ms, billableMs}, or undefined without recorded work.
    property var total

    readonly property string rateLabel: BillingText.rateLabel(project.hourlyRate ?? null, project.currency ?? "")
    readonly property string hints: BillingText.hintsSummary(project.hints ?? {})

    signal editRequested
    signal archiveRequested

    objectName: "projectRow"
    implicitHeight: row.implicitHeight + 28
    fill: Theme.surface2

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 14
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 5

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                OutsideText {
                    objectName: "projectName"
                    // As wide as the name (in whole pixels, which the layout deals in), or
                    // what the chips leave of the row.
                    Layout.fillWidth: true
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    source: root.project.name ?? ""
                    font: Theme.font(14, Font.DemiBold)
                    color: Theme.text
                }

                Chip {
                    objectName: "billableChip"
                    text: root.project.billable ? "billable" : "non-billable"
                    // The accent on its own tint reads at 1.9:1 on this row in the dark.
                    fg: Theme.text
                    bg: root.project.billable ? Theme.accentSoft : Theme.surfaceHi
                }

                Chip {
                    objectName: "rateChip"
                    visible: root.rateLabel !== ""
                    text: root.rateLabel
                    bg: Theme.surfaceHi
                }

                Item {
                    Layout.fillWidth: true
                }
            }

            Text {
                objectName: "hours"
                text: BillingText.hoursLabel(root.total)
                Accessible.role: Accessible.StaticText
                Accessible.name: Format.outside(root.project.name ?? "") + ": " + text
                textFormat: Text.PlainText
                font: Theme.mono(12)
                color: Theme.textMuted
            }

            OutsideText {
                objectName: "matches"
                Layout.fillWidth: true
                visible: root.hints !== ""
                source: "Matches " + root.hints
                font: Theme.mono(11)
                color: Theme.textMuted
            }
        }

        MenuSymbolButton {
            objectName: "projectMenuButton"
            Layout.alignment: Qt.AlignTop
            Accessible.name: "Project actions"
            symbolSize: 15
            menu: projectMenu

            ThemedMenu {
                id: projectMenu

                objectName: "projectMenu"

                ThemedMenuItem {
                    objectName: "editProject"
                    text: "Edit project"
                    onTriggered: root.editRequested()
                }

                ThemedMenuItem {
                    objectName: "archiveProject"
                    text: "Archive project"
                    destructive: true
                    onTriggered: root.archiveRequested()
                }
            }
        }
    }
}
