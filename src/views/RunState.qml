pragma Singleton
import QtQuick

// What the main window's views keep for the whole run, not for one window: the window is
// built anew each time it opens from the tray.
QtObject {
    // The user pressed on in onboarding: the workspace stays for the rest of the run.
    property bool proceeded: false
}
