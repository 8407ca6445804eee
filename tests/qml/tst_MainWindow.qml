import QtQuick
import QtTest

TestCase {
    name: "MainWindow"

    function createWindow(props) {
        const component = Qt.createComponent("qrc:/Tavro/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, null, props)
        verify(window !== null)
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
        const window = createWindow({})
        compare(window.title, "Tavro")
        compare(window.minimumHeight, 600)
    }

    function test_inMemoryWarningOnlyWhenTheStoreIsInMemory() {
        const normal = createWindow({})
        normal.visible = true
        verify(!findChild(normal.contentItem, "storeWarning").visible)
        const fallback = createWindow({ storeInMemory: true })
        fallback.visible = true
        const warning = findChild(fallback.contentItem, "storeWarning")
        verify(warning.visible)
        compare(warning.textFormat, Text.PlainText)
    }
}
