import QtQuick
import QtTest
import Tavro

TestCase {
    name: "MainWindow"
    when: windowShown

    function init() {
        // The fake core of the tests has reset(); the interface qmllint knows has not.
        Core.reset() // qmllint disable type
    }

    function createWindow() {
        const component = Qt.createComponent("qrc:/Tavro/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, null, {})
        verify(window !== null)
        window.visible = true
        return window
    }

    function findChild(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findChild(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function test_titleAndMinimumHeight() {
        const window = createWindow()
        compare(window.title, "Tavro")
        compare(window.minimumHeight, 600)
    }

    function test_temporaryStoreIsSaidWithItsReason() {
        const window = createWindow()
        const warning = findChild(window.contentItem, "storeWarning")
        verify(!warning.visible)
        Core.setState("storeProblem", "/data/tavro-raw.sqlite: file is not a database")
        Core.setState("storeTemporary", true)
        verify(warning.visible)
        compare(warning.textFormat, Text.PlainText)
        verify(warning.text.indexOf("Nothing of this run will be kept") >= 0)
        verify(warning.text.indexOf("/data/tavro-raw.sqlite: file is not a database") >= 0)
    }

    function test_recordingSwitchFollowsTheCore() {
        const window = createWindow()
        const toggle = findChild(window.contentItem, "recordingSwitch")
        verify(!toggle.checked)
        mouseClick(toggle)
        compare(Core.calls(), ["startRecording"])
        verify(toggle.checked)
        Core.setState("recording", false)
        verify(!toggle.checked)
        Core.setState("recording", true)
        verify(toggle.checked)
    }
}
