import QtQuick
import QtTest
import Tavro.Design

TestCase {
    id: test

    name: "CategoryBar"
    width: 400
    height: 300
    visible: true
    when: windowShown

    Component {
        id: barComponent

        CategoryBar {
            width: 400
        }
    }

    // The item's child items as an array (a list property is no JS array).
    function kids(item) {
        const list = [];
        for (let i = 0; i < item.children.length; ++i)
            list.push(item.children[i]);
        return list;
    }

    function findAll(item, name) {
        let found = item.objectName === name ? [item] : [];
        for (const child of kids(item))
            found = found.concat(findAll(child, name));
        return found;
    }

    function makeBar(categories, total) {
        const bar = createTemporaryObject(barComponent, test, {
                "categories": categories,
                "total": total
            });
        waitForRendering(bar);
        return bar;
    }

    function test_shares_data() {
        return [{
                "tag": "shares of the total",
                "categories": [{
                        "category": "Coding",
                        "ms": 60000
                    }, {
                        "category": "Idle",
                        "ms": 140000
                    }],
                "total": 400000,
                "widths": [60, 140]
            }, {
                "tag": "a total of 0 counts as 1",
                "categories": [{
                        "category": "Coding",
                        "ms": 5
                    }, {
                        "category": "Mail",
                        "ms": 0
                    }],
                "total": 0,
                "widths": [400, 0]
            }, {
                "tag": "negative time gets no width",
                "categories": [{
                        "category": "Coding",
                        "ms": -500
                    }],
                "total": 1000,
                "widths": [0]
            }, {
                "tag": "not normalised past the total",
                "categories": [{
                        "category": "A",
                        "ms": 300
                    }, {
                        "category": "B",
                        "ms": 300
                    }],
                "total": 400,
                "widths": [300, 300]
            }, {
                "tag": "one category above the total is capped",
                "categories": [{
                        "category": "A",
                        "ms": 900
                    }],
                "total": 400,
                "widths": [400]
            }, {
                "tag": "empty",
                "categories": [],
                "total": 100,
                "widths": []
            },];
    }

    function test_shares(data) {
        const bar = makeBar(data.categories, data.total);
        const shares = findAll(bar, "bar")[0];
        compare(shares.segmentWidths(), data.widths);
        compare(findAll(bar, "name").length, data.categories.length);
    }

    function test_legendKeepsOrderAndDuplicates() {
        const categories = [{
                "category": "Meetings",
                "ms": 5400000
            }, {
                "category": "Coding",
                "ms": 29999
            }, {
                "category": "Meetings",
                "ms": 60000
            }];
        const bar = makeBar(categories, 6000000);
        compare(findAll(bar, "name").map(t => t.text), ["Meetings", "Coding", "Meetings"]);
        compare(findAll(bar, "duration").map(t => t.text), ["1h 30m", "<1m", "1m"]);
        const shares = findAll(bar, "bar")[0];
        compare(shares.colors.length, 3);
        for (const t of findAll(bar, "name"))
            compare(t.textFormat, Text.PlainText);
    }

    function test_coloursFollowTheCategoryRule() {
        const categories = [{
                "category": "Coding",
                "ms": 1
            }, {
                "category": "Idle",
                "ms": 1
            }, {
                "category": "Social media",
                "ms": 1
            }];
        const bar = makeBar(categories, 3);
        const shares = findAll(bar, "bar")[0];
        compare(shares.colors.length, 3);
        compare(shares.colors[0], bar.Theme.accent);
        compare(shares.colors[1], bar.Theme.textTertiary);
        compare(shares.colors[2], bar.Theme.textSubtle);
    }
}
