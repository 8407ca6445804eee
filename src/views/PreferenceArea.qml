import QtQuick
import QtQuick.Controls.Basic
import Tavro.Design

// The multi-line form of PreferenceField: shows `stored` whenever it is not being edited and
// reports each edit through `edited`.
TextArea {
    id: root

    property string stored
    readonly property bool editing: activeFocus && Window.active
    property bool stale: false
    property bool applying: false

    signal edited(string text)

    function apply(value) {
        root.applying = true;
        root.text = value;
        root.applying = false;
    }

    padding: 10
    wrapMode: TextEdit.Wrap
    selectByMouse: true
    textFormat: TextEdit.PlainText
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
        radius: 8
        color: Theme.bg
        border.color: root.activeFocus ? Theme.borderStrong : Theme.border
        border.width: 1
    }
}
