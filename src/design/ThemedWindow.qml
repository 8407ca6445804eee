import QtQuick
import QtQuick.Controls.Basic
import Tavro.Design

// A top-level window drawn with the Theme: its background, and the palette that the Basic
// controls (text fields, menus, tooltips, scroll bars) read, follow `appearance` ("system",
// "light" or "dark", the stored preference) and the desktop's appearance.
ApplicationWindow {
    property string appearance: "system"

    Theme.appearance: appearance
    color: Theme.bg
    palette.window: Theme.bg
    palette.windowText: Theme.text
    palette.base: Theme.surface
    palette.alternateBase: Theme.surface2
    palette.text: Theme.text
    palette.button: Theme.surface2
    palette.buttonText: Theme.text
    palette.brightText: Theme.onAccent
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.onAccent
    palette.placeholderText: Theme.textTertiary
    palette.toolTipBase: Theme.surfaceHi
    palette.toolTipText: Theme.text
    palette.light: Theme.surface
    palette.midlight: Theme.surfaceHi
    palette.mid: Theme.borderStrong
    palette.dark: Theme.textSubtle
    palette.link: Theme.accent
}
