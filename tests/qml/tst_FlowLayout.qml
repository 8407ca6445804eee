import QtQuick
import QtTest
import Tavro.Design

TestCase {
    name: "FlowLayout"
    width: 400
    height: 400
    visible: true
    when: windowShown

    Component {
        id: flowComponent

        FlowLayout {
            spacing: 6
        }
    }

    Component {
        id: box

        Rectangle {
            color: "gray"
        }
    }

    // A layout holding boxes of the given sizes; `width` undefined leaves it unbounded.
    // The item's child items as an array (a list property is no JS array).
    function kids(item) {
        const list = [];
        for (let i = 0; i < item.children.length; ++i)
            list.push(item.children[i]);
        return list;
    }

    function makeFlow(sizes, width) {
        const flow = createTemporaryObject(flowComponent, this);
        if (width !== undefined)
            flow.width = width;
        for (const s of sizes)
            box.createObject(flow, {
                    "width": s[0],
                    "height": s[1],
                    "visible": s[2] ?? true
                });
        flow.forceLayout();
        return flow;
    }

    function positions(flow) {
        return kids(flow).filter(c => c.visible).map(c => [c.x, c.y]);
    }

    function test_geometry_data() {
        return [{
                "tag": "no items",
                "sizes": [],
                "width": 100,
                "at": [],
                "size": [0, 0]
            }, {
                "tag": "no items, unbounded",
                "sizes": [],
                "width": undefined,
                "at": [],
                "size": [0, 0]
            }, {
                "tag": "wraps when the next item passes the edge",
                "sizes": [[40, 20], [50, 30], [30, 10]],
                "width": 100,
                "at": [[0, 0], [46, 0], [0, 36]],
                "size": [96, 46]
            }, {
                "tag": "an item ending exactly at the edge stays",
                "sizes": [[47, 10], [47, 10]],
                "width": 100,
                "at": [[0, 0], [53, 0]],
                "size": [100, 10]
            }, {
                "tag": "an item wider than the bounds gets a row of its own",
                "sizes": [[150, 20], [20, 20]],
                "width": 100,
                "at": [[0, 0], [0, 26]],
                "size": [100, 46]
            }, {
                "tag": "a wide item after others starts a new row",
                "sizes": [[20, 10], [150, 20], [20, 30]],
                "width": 100,
                "at": [[0, 0], [0, 16], [0, 42]],
                "size": [100, 72]
            }, {
                "tag": "unbounded keeps one row",
                "sizes": [[40, 20], [50, 30], [30, 10]],
                "width": undefined,
                "at": [[0, 0], [46, 0], [102, 0]],
                "size": [132, 30]
            }, {
                "tag": "hidden items take no room",
                "sizes": [[40, 20], [500, 500, false], [50, 30]],
                "width": 100,
                "at": [[0, 0], [46, 0]],
                "size": [96, 30]
            },];
    }

    function test_geometry(data) {
        const flow = makeFlow(data.sizes, data.width);
        compare(positions(flow), data.at);
        compare([flow.implicitWidth, flow.implicitHeight], data.size);
    }

    function test_relayoutWhenWidthOrItemsChange() {
        const flow = makeFlow([[40, 20], [50, 20]], 200);
        compare(positions(flow), [[0, 0], [46, 0]]);
        flow.width = 80;
        tryCompare(flow, "implicitHeight", 46);
        compare(positions(flow), [[0, 0], [0, 26]]);
        flow.children[0].width = 10;
        tryCompare(flow, "implicitHeight", 20);
        compare(positions(flow), [[0, 0], [16, 0]]);
    }

    Component {
        id: repeated

        FlowLayout {
            width: 100
            spacing: 6

            Repeater {
                model: ["a", "b", "c"]

                Rectangle {
                    width: 40
                    height: 10
                }
            }
        }
    }

    function test_repeaterItemsAreLaidOutWithoutTheRepeater() {
        const flow = createTemporaryObject(repeated, this);
        flow.forceLayout();
        compare(kids(flow).filter(c => c.width > 0).map(c => [c.x, c.y]), [[0, 0], [46, 0], [0, 16]]);
        compare(flow.implicitHeight, 26);
    }
}
