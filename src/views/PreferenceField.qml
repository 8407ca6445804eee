import QtQuick
import QtQuick.Controls.Basic
import Tavro.Design

// A one-line field over a stored value that other windows may change too. It shows `stored`
// whenever it is not being edited; while it is, a change from elsewhere waits until the
// editing ends, so what the user types is never replaced under their hands and a field
// left open in another window never writes an old text back. Each keystroke is reported
// through `edited`; the owner stores it.
TextField {
    id: root

    property string stored
    property color fill: Theme.bg
    property color stroke: Theme.border
    property real cornerRadius: 8
    readonly property bool editing: activeFocus && Window.active
    property bool stale: false
    property bool applying: false

    signal edited(string text)

    function apply(value) {
        root.applying = true;
        root.text = value;
        root.applying = false;
    }

    leftPadding: 12
    rightPadding: 12
    topPadding: 9
    bottomPadding: 9
    selectByMouse: true
    font: Theme.font(13)
    color: Theme.text
    placeholderTextColor: Theme.textTertiary
    selectionColor: Theme.accent
    selectedTextColor: Theme.onAccent

    Component.onCompleted: apply(stored)
    onStoredChanged: {
        if (editing)
            stale = true;
        else if (text !== stored)
            apply(stored);
    }
    onEditingChanged: {
        if (!editing && stale) {
            stale = false;
            if (text !== stored)
                apply(stored);
        }
    }
    onTextChanged: if (!applying)
        edited(text)

    background: Rectangle {
        radius: root.cornerRadius
        color: root.fill
        border.color: root.activeFocus ? Theme.borderStrong : root.stroke
        border.width: root.stroke.a > 0 || root.activeFocus ? 1 : 0
    }
}
