import QtQuick
import Tavro

// The Context page with an intent, a reference sheet and the result of a re-attribution.
Item {
    width: 760
    height: 720

    Component.onCompleted: {
        Preferences.intent = "Ship the invoice export for Acme";
        Preferences.reference = "Freelance software engineer. Clients: Acme (invoicing, Rust), Globex (React dashboard).\nRepos: ~/src/acme-billing, ~/src/globex-web\nWrite narratives in plain, short sentences.";
        page.active = true;
    }

    Loader {
        id: page

        anchors.fill: parent
        active: false
        sourceComponent: ContextView {
            attributed: ({
                    written: 4,
                    busy: false
                })
        }
    }
}
