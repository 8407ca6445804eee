import QtQuick
import QtTest
import Tavro
import Tavro.Design
import "helpers.js" as H

TestCase {
    // The fake core: what the tests set and read beyond the interface views see.
    readonly property var fake: Core

    name: "MainWindow"
    when: windowShown

    function init() {
        // The fake core of the tests has reset(); the interface qmllint knows has not.
        fake.reset();
    }

    function createWindow() {
        const component = Qt.createComponent("qrc:/Tavro/Main.qml");
        compare(component.status, Component.Ready, component.errorString());
        const window = createTemporaryObject(component, null, {});
        verify(window !== null);
        window.visible = true;
        waitForRendering(window.contentItem);
        return window;
    }

    function test_titleAndMinimumSize() {
        const window = createWindow();
        compare(window.title, "Tavro");
        compare(window.minimumHeight, 600);
        compare(window.minimumWidth, 901);
    }

    function test_closing_data() {
        return [
            { tag: "with a tray", tray: true, recording: true, stays: false },
            { tag: "without a tray, not recording", tray: false, recording: false, stays: false },
            { tag: "without a tray, recording", tray: false, recording: true, stays: true }
        ];
    }

    function test_closing(data) {
        fake.setState("trayAvailable", data.tray);
        fake.setState("recording", data.recording);
        const window = createWindow();
        window.close();
        wait(50);
        compare(window.visible, data.stays);
        if (data.stays)
            tryCompare(window, "visibility", Window.Minimized, 2000);
    }

    function test_appearanceFollowsThePreference() {
        const window = createWindow();
        fake.setState("appearance", "dark");
        compare(window.Theme.dark, true);
        fake.setState("appearance", "light");
        compare(window.Theme.dark, false);
    }
}
