import QtQuick
import QtQuick.Controls
import QtTest
import Tavro.Design // qmllint disable unused-imports

TestCase {
    id: test

    name: "Components"
    width: 600
    height: 400
    visible: true
    when: windowShown

    // The item's child items as an array (a list property is no JS array).
    function kids(item) {
        const list = [];
        for (let i = 0; i < item.children.length; ++i)
            list.push(item.children[i]);
        return list;
    }

    function find(item, name) {
        if (item.objectName === name)
            return item;
        for (const child of kids(item)) {
            const found = find(child, name);
            if (found)
                return found;
        }
        return null;
    }

    function texts(item) {
        let found = item instanceof Text ? [item] : [];
        for (const child of kids(item))
            found = found.concat(texts(child));
        return found;
    }

    function make(source, properties) {
        const object = createTemporaryQmlObject("import QtQuick; import Tavro.Design; " + source, test);
        for (const key in properties)
            object[key] = properties[key];
        waitForRendering(object);
        return object;
    }

    function test_everyTextIsPlain_data() {
        return [{
                "tag": "PageHeader",
                "source": "PageHeader { title: 'T'; subtitle: 'S' }"
            }, {
                "tag": "FieldSection",
                "source": "FieldSection { title: 'T'; caption: 'C'; Rectangle { width: 10; height: 10 } }"
            }, {
                "tag": "ToggleRow",
                "source": "ToggleRow { title: 'T'; caption: 'C' }"
            }, {
                "tag": "EmptyCard",
                "source": "EmptyCard { message: 'M' }"
            }, {
                "tag": "LogRow",
                "source": "LogRow { entry: ({ tsMs: 0, feature: 'f', host: 'h', path: 'p', status: 0, latencyMs: 1, reqBytes: 1, respBytes: 1 }) }"
            }, {
                "tag": "CategoryBar",
                "source": "CategoryBar { width: 300; categories: [{ category: 'a', ms: 1 }]; total: 1 }"
            }, {
                "tag": "SegmentRow",
                "source": "SegmentRow { segment: ({ startMs: 0, ms: 1, category: 'c', title: 't', detail: 'd', project: 'p', needsReview: true, billable: true }) }"
            }, {
                "tag": "SidebarSectionLabel",
                "source": "SidebarSectionLabel { title: 'T' }"
            }, {
                "tag": "PlanFooter",
                "source": "PlanFooter { plan: 'P'; note: 'N' }"
            }, {
                "tag": "RecordButton",
                "source": "RecordButton {}"
            }, {
                "tag": "Chip",
                "source": "Chip { text: 'c' }"
            }, {
                "tag": "NumberBadge",
                "source": "NumberBadge { count: 3 }"
            },];
    }

    function test_everyTextIsPlain(data) {
        const object = make(data.source, {});
        const all = texts(object);
        verify(all.length > 0);
        for (const t of all)
            compare(t.textFormat, Text.PlainText, t.text);
    }

    function test_sidebarLabelIsUpperCase() {
        compare(make("SidebarSectionLabel { title: 'Today' }", {}).text, "TODAY");
    }

    function test_optionalTextsAreHiddenWhenEmpty() {
        const header = make("PageHeader { title: 'Today' }", {});
        compare(texts(header).filter(t => t.visible).map(t => t.text), ["Today"]);
        header.subtitle = "Summarizing your work as you go.";
        compare(texts(header).filter(t => t.visible).length, 2);
        const section = make("FieldSection { title: 'Name' }", {});
        compare(texts(section).filter(t => t.visible).map(t => t.text), ["Name"]);
    }

    function test_recordButton() {
        const button = make("RecordButton {}", {});
        const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'clicked' }", test);
        spy.target = button;
        compare(texts(button).map(t => t.text), ["Record"]);
        compare(button.ToolTip.text, "Start recording");
        mouseClick(button);
        compare(spy.count, 1);
        verify(!button.recording);  // the caller decides
        button.recording = true;
        compare(texts(button).map(t => t.text), ["Stop"]);
        compare(button.ToolTip.text, "Stop recording");
        button.forceActiveFocus();
        keyClick(Qt.Key_Space);
        compare(spy.count, 2);
    }

    function test_toggleRowReportsAndFollowsItsValue() {
        const row = make("ToggleRow { title: 'Git' }", {});
        const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'toggled' }", test);
        spy.target = row;
        const toggle = row.children[row.children.length - 1];
        mouseClick(toggle);
        compare(spy.count, 1);
        compare(spy.signalArguments[0][0], true);
        verify(!toggle.checked);  // shows the row's value until the page stores the new one
        row.isOn = true;
        verify(toggle.checked);
        mouseClick(toggle);
        compare(spy.signalArguments[1][0], false);
        row.isOn = false;
        verify(!toggle.checked);
    }

    function test_symbols_data() {
        const names = ["record.circle", "chart.bar.xaxis", "person.2", "doc.text", "chart.pie", "text.alignleft", "cpu", "puzzlepiece", "network", "clock.arrow.circlepath", "gearshape", "wifi", "wifi.slash", "sparkles", "desktopcomputer", "record.circle.fill", "circle.dotted", "stop.fill", "plus", "ellipsis.circle", "trash"];
        const rows = [];
        for (const name of names)
            rows.push({
                    "tag": name,
                    "name": name
                });
        return rows;
    }

    function test_symbols(data) {
        const icon = make("Icon {}", {
                "name": data.name,
                "color": "red"
            });
        verify(icon.valid);
        const image = grabImage(icon);
        let painted = 0;
        for (let x = 0; x < image.width; ++x) {
            for (let y = 0; y < image.height; ++y) {
                if (image.pixel(x, y).a > 0)
                    ++painted;
            }
        }
        verify(painted > 0, "nothing drawn");
    }

    function test_unknownSymbolDrawsNothing() {
        verify(!make("Icon {}", {
                    "name": "3.circle.fill"
                }).valid);
    }

    function test_numberBadge() {
        const badge = make("NumberBadge {}", {
                "count": 0
            });
        verify(!badge.visible);
        badge.count = 3;
        verify(badge.visible);
        compare(texts(badge)[0].text, "3");
        badge.count = 51;
        compare(texts(badge)[0].text, "50");
    }
}
