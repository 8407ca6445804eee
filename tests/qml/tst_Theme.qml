import QtQuick
import QtTest
import Tavro.Design

TestCase {
    id: test

    name: "Theme"

    Component {
        id: windowComponent

        Window {
            property alias probe: probe
            width: 50
            height: 50
            Theme.appearance: "light"

            Rectangle {
                id: probe

                property color tone: Theme.rules.tone("Idle")
                property color heat: Theme.rules.heatColor(2)
                property bool dark: Theme.dark

                anchors.fill: parent
                color: Theme.bg
            }
        }
    }

    function makeWindow(appearance) {
        const window = createTemporaryObject(windowComponent, test);
        window.Theme.appearance = appearance;
        return window;
    }

    function test_tone_data() {
        return [{
                "tag": "Idle, billable",
                "category": "Idle",
                "billable": true,
                "token": "textTertiary"
            }, {
                "tag": "Breakfast call, no flag",
                "category": "Breakfast call",
                "billable": undefined,
                "token": "textTertiary"
            }, {
                "tag": "AFK in capitals, not billable",
                "category": "AFK",
                "billable": false,
                "token": "textTertiary"
            }, {
                "tag": "Coding, not billable",
                "category": "Coding",
                "billable": false,
                "token": "textSubtle"
            }, {
                "tag": "Coding, no flag",
                "category": "Coding",
                "billable": undefined,
                "token": "accent"
            }, {
                "tag": "Coding, billable",
                "category": "Coding",
                "billable": true,
                "token": "accent"
            }, {
                "tag": "Social media, billable",
                "category": "Social media",
                "billable": true,
                "token": "textSubtle"
            }, {
                "tag": "SOCIAL MEDIA",
                "category": "SOCIAL MEDIA",
                "billable": undefined,
                "token": "textSubtle"
            }, {
                "tag": "Entertainment",
                "category": "Entertainment",
                "billable": undefined,
                "token": "textSubtle"
            }, {
                "tag": "empty name",
                "category": "",
                "billable": undefined,
                "token": "accent"
            },];
    }

    function test_tone(data) {
        for (const appearance of ["light", "dark"]) {
            const probe = makeWindow(appearance).probe;
            const tone = data.billable === undefined ? probe.Theme.rules.tone(data.category) : probe.Theme.rules.tone(data.category, data.billable);
            compare(tone, probe.Theme[data.token], appearance);
        }
    }

    function test_heatColor_data() {
        return [{
                "tag": "0",
                "level": 0,
                "light": "surface2",
                "dark": "surface2"
            }, {
                "tag": "-1",
                "level": -1,
                "light": "surface2",
                "dark": "surface2"
            }, {
                "tag": "5",
                "level": 5,
                "light": "surface2",
                "dark": "surface2"
            }, {
                "tag": "4",
                "level": 4,
                "light": "ok",
                "dark": "ok"
            }, {
                "tag": "1",
                "level": 1,
                "light": "#c2e1d2",
                "dark": "#456761"
            }, {
                "tag": "3",
                "level": 3,
                "light": "#51ae7b",
                "dark": "#3ba367"
            },];
    }

    function test_heatColor(data) {
        for (const appearance of ["light", "dark"]) {
            const probe = makeWindow(appearance).probe;
            const want = data[appearance];
            compare(probe.Theme.rules.heatColor(data.level), want.startsWith("#") ? Qt.color(want) : probe.Theme[want], appearance);
        }
    }

    function test_forcedAppearanceRecoloursAtOnce() {
        const window = makeWindow("dark");
        const probe = window.probe;
        verify(probe.dark);
        compare(probe.color, Qt.color("#202230"));
        compare(probe.tone, Qt.color("#6a7287"));
        compare(probe.heat, Qt.color("#408464"));
        window.Theme.appearance = "light";
        verify(!probe.dark);
        compare(probe.color, Qt.color("#edf2f4"));
        compare(probe.tone, Qt.color("#8d99ae"));
        compare(probe.heat, Qt.color("#8cc9a8"));
        compare(probe.Theme.appearance, "light");
    }

    function test_eachWindowResolvesItsOwnTokens() {
        const dark = makeWindow("dark");
        const light = makeWindow("light");
        compare(dark.probe.color, Qt.color("#202230"));
        compare(light.probe.color, Qt.color("#edf2f4"));
        // An item moved into the other window takes that window's appearance.
        dark.probe.parent = light.contentItem;
        compare(dark.probe.color, Qt.color("#edf2f4"));
    }

    function test_tokenValues() {
        const probe = makeWindow("dark").probe;
        compare(probe.Theme.border, Qt.rgba(0x8d / 255, 0x99 / 255, 0xae / 255, 0.22));
        compare(probe.Theme.accentSoft, Qt.rgba(0xef / 255, 0x23 / 255, 0x3c / 255, 0.20));
        compare(probe.Theme.accent, Qt.color("#ef233c"));
        compare(probe.Theme.accentHover, Qt.color("#d90429"));
        compare(probe.Theme.onAccent, Qt.color("#edf2f4"));
    }

    function test_fonts() {
        const probe = makeWindow("light").probe;
        const narrative = probe.Theme.narrative(22);
        compare(narrative.family, "Lexend");
        compare(narrative.pixelSize, 22);
        const title = probe.Theme.font(26, Font.Bold);
        compare(title.pixelSize, 26);
        compare(title.weight, Font.Bold);
        const mono = probe.Theme.mono(12, Font.DemiBold);
        compare(mono.pixelSize, 12);
        compare(mono.weight, Font.DemiBold);
        verify(mono.family !== title.family);
    }
}
