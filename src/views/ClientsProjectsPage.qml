import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The clients that are not archived, each as a card with its projects: billable flag,
// rate, hours attributed so far and matching hints. Clients and projects are created and
// edited in form sheets and archived from their menus, never deleted. Shows what the core
// publishes, read again when the page is built and after each change; it does not watch
// the database.
Item {
    id: root

    readonly property var clients: Core.clients
    readonly property var projects: Core.projects
    readonly property var totals: Core.projectTotals
    // The open form: {kind: "addClient" | "editClient" | "addProject" | "editProject",
    // client, project, clientId, currency}; null when none is open.
    property var sheet: null
    property var clientPendingArchive: null
    // The form of the open sheet (null when none is open) and the archive confirmation.
    readonly property var form: sheetLoader.item
    readonly property Popup archivePrompt: archiveDialog

    function reload() {
        Core.reloadData();
    }

    function projectsFor(client) {
        if (client.id === undefined || client.id === null)
            return [];
        return projects.filter(p => p.clientId === client.id);
    }

    function openSheet(value) {
        sheet = value;
        sheetPopup.open();
    }

    function archiveClient(client) {
        const count = projectsFor(client).length;
        if (count === 0) {
            if (client.id !== undefined && client.id !== null)
                Core.archiveClient(client.id);
            return;
        }
        clientPendingArchive = client;
        archiveDialog.open();
    }

    function confirmArchive() {
        const client = clientPendingArchive;
        if (client && client.id !== undefined && client.id !== null)
            Core.archiveClient(client.id);
        clientPendingArchive = null;
        archiveDialog.close();
    }

    function archiveProject(project) {
        if (project.id === undefined || project.id === null)
            return;
        Core.archiveProject(project.id);
    }

    function archiveMessage(client, count) {
        return Format.outside(client?.name ?? "") + " has " + count + " project" + (count === 1 ? "" : "s") + ". Archiving hides the client and its projects from the lists.";
    }

    Component.onCompleted: reload()

    PageScroll {
        anchors.fill: parent
        maxWidth: 720
        scrollBarPolicy: ScrollBar.AsNeeded
        spacing: 20

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            PageHeader {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                title: "Clients & Projects"
                subtitle: "Rates, hints, and billable defaults per engagement."
            }

            PillButton {
                raised: false
                objectName: "addClientButton"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 4
                text: "Add client"
                symbol: "plus"
                prominent: true
                onClicked: root.openSheet({
                    "kind": "addClient"
                })
            }
        }

        EmptyCard {
            objectName: "emptyCard"
            Layout.fillWidth: true
            visible: root.clients.length === 0
            message: "No clients yet. Add a client and its projects to attribute and bill your time."
        }

        // Delegates and components below reach this file's ids, which qmllint of Qt 6.4
        // cannot follow.
        // qmllint disable unqualified
        Repeater {
            model: root.clients

            delegate: Card {
                id: card

                required property var modelData
                readonly property var client: modelData
                readonly property var clientProjects: root.projectsFor(client)

                objectName: "clientCard"
                Layout.fillWidth: true
                implicitHeight: cardColumn.implicitHeight + 40
                radius: 16

                ColumnLayout {
                    id: cardColumn

                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 14

                    RowLayout {
                        Layout.fillWidth: true

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2

                            OutsideText {
                                objectName: "clientName"
                                Layout.fillWidth: true
                                source: card.client.name
                                font: Theme.font(17, Font.DemiBold)
                                color: Theme.text
                            }

                            Text {
                                objectName: "clientRate"
                                Layout.fillWidth: true
                                text: {
                                    const label = BillingText.rateLabel(card.client.defaultRate ?? null, card.client.currency);
                                    return label === "" ? card.client.currency : "Default " + label;
                                }
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font: Theme.font(12)
                                color: Theme.textSubtle
                            }
                        }

                        MenuSymbolButton {
                            objectName: "clientMenuButton"
                            Layout.alignment: Qt.AlignTop
                            Accessible.name: "Client actions"
                            menu: clientMenu

                            ThemedMenu {
                                id: clientMenu

                                objectName: "clientMenu"

                                ThemedMenuItem {
                                    objectName: "editClient"
                                    text: "Edit client"
                                    onTriggered: root.openSheet({
                                        "kind": "editClient",
                                        "client": card.client
                                    })
                                }

                                ThemedMenuItem {
                                    objectName: "archiveClient"
                                    text: "Archive client"
                                    destructive: true
                                    onTriggered: root.archiveClient(card.client)
                                }
                            }
                        }
                    }

                    Text {
                        objectName: "noProjects"
                        visible: card.clientProjects.length === 0
                        text: "No projects yet."
                        textFormat: Text.PlainText
                        font: Theme.font(13)
                        color: Theme.textSubtle
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: card.clientProjects.length > 0
                        spacing: 10

                        Repeater {
                            model: card.clientProjects

                            delegate: ProjectRow {
                                required property var modelData

                                Layout.fillWidth: true
                                project: modelData
                                total: root.totals[String(modelData.id)]
                                onEditRequested: root.openSheet({
                                    "kind": "editProject",
                                    "project": modelData
                                })
                                onArchiveRequested: root.archiveProject(modelData)
                            }
                        }
                    }

                    PillButton {
                        raised: false
                        objectName: "addProjectButton"
                        text: "Add project"
                        symbol: "plus"
                        onClicked: root.openSheet({
                            "kind": "addProject",
                            "clientId": card.client.id ?? 0,
                            "currency": card.client.currency
                        })
                    }
                }
            }
        }
    }

    // qmllint enable unqualified

    Popup {
        id: sheetPopup

        objectName: "sheet"
        x: Math.round((root.width - width) / 2)
        y: Math.max(0, Math.round((root.height - height) / 2))
        modal: true
        focus: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        onClosed: {
            root.sheet = null;
            sheetLoader.active = false;
        }
        onAboutToShow: sheetLoader.active = true

        background: Rectangle {
            color: Theme.bg
            radius: 12
            border.color: Theme.borderStrong
            border.width: 1
        }

        Loader {
            id: sheetLoader

            objectName: "sheetLoader"
            active: false
            focus: true
            sourceComponent: {
                const kind = root.sheet?.kind ?? "";
                return kind === "addClient" || kind === "editClient" ? clientFormComponent : projectFormComponent;
            }
        }
    }

    // qmllint disable unqualified
    Component {
        id: clientFormComponent

        ClientForm {
            existing: root.sheet?.kind === "editClient" ? root.sheet.client : null
            radius: 12
            onDone: sheetPopup.close()
        }
    }

    Component {
        id: projectFormComponent

        ProjectForm {
            readonly property var project: root.sheet?.kind === "editProject" ? root.sheet.project : null

            existing: project
            clientId: project ? project.clientId : (root.sheet?.clientId ?? 0)
            defaultCurrency: project ? project.currency : (root.sheet?.currency ?? "USD")
            radius: 12
            onDone: sheetPopup.close()
        }
    }

    // qmllint enable unqualified

    Popup {
        id: archiveDialog

        objectName: "archiveDialog"
        x: Math.round((root.width - width) / 2)
        y: Math.max(0, Math.round((root.height - height) / 2))
        width: 400
        modal: true
        focus: true
        padding: 24
        closePolicy: Popup.CloseOnEscape
        onClosed: root.clientPendingArchive = null

        background: Rectangle {
            color: Theme.surface
            radius: 12
            border.color: Theme.borderStrong
            border.width: 1
        }

        contentItem: ColumnLayout {
            spacing: 12

            Text {
                objectName: "archiveTitle"
                Layout.fillWidth: true
                text: root.clientPendingArchive ? "Archive " + Format.outside(root.clientPendingArchive.name) + "?" : "Archive client?"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font(15, Font.DemiBold)
                color: Theme.text
            }

            Text {
                objectName: "archiveMessage"
                Layout.fillWidth: true
                text: root.archiveMessage(root.clientPendingArchive, root.clientPendingArchive ? root.projectsFor(root.clientPendingArchive).length : 0)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.font(13)
                color: Theme.textMuted
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 10

                Item {
                    Layout.fillWidth: true
                }

                PillButton {
                    raised: false
                    objectName: "archiveCancel"
                    text: "Cancel"
                    onClicked: archiveDialog.close()
                }

                PillButton {
                    raised: false
                    objectName: "archiveConfirm"
                    text: "Archive client and its projects"
                    prominent: true
                    onClicked: root.confirmArchive()
                }
            }
        }
    }
}
