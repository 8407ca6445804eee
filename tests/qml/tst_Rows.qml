import QtQuick
import QtTest
import Tavro.Design

TestCase {
    id: test

    name: "Rows"
    width: 700
    height: 200
    visible: true
    when: windowShown

    Component {
        id: segmentRow

        SegmentRow {
            width: 700
        }
    }

    Component {
        id: logRow

        LogRow {
            width: 700
        }
    }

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

    function segment(fields) {
        return Object.assign({
                "startMs": 1748768700000,
                "endMs": 1748772300000,
                "ms": 3900000,
                "category": "coding",
                "billable": true,
                "title": "",
                "detail": "",
                "needsReview": false
            }, fields);
    }

    function test_segmentTexts_data() {
        return [{
                "tag": "untitled shows its category capitalised",
                "fields": {},
                "title": "Coding",
                "project": false,
                "review": false,
                "detail": false
            }, {
                "tag": "titled",
                "fields": {
                    "title": "Invoice export",
                    "detail": "Fixing rounding"
                },
                "title": "Invoice export",
                "project": false,
                "review": false,
                "detail": true
            }, {
                "tag": "empty category and title",
                "fields": {
                    "category": ""
                },
                "title": "",
                "project": false,
                "review": false,
                "detail": false
            }, {
                "tag": "with a project",
                "fields": {
                    "project": "Acme"
                },
                "title": "Coding",
                "project": true,
                "review": false,
                "detail": false
            }, {
                "tag": "an empty project is none",
                "fields": {
                    "project": ""
                },
                "title": "Coding",
                "project": false,
                "review": false,
                "detail": false
            }, {
                "tag": "a null project is none",
                "fields": {
                    "project": null
                },
                "title": "Coding",
                "project": false,
                "review": false,
                "detail": false
            }, {
                "tag": "needs review",
                "fields": {
                    "needsReview": true
                },
                "title": "Coding",
                "project": false,
                "review": true,
                "detail": false
            }, {
                "tag": "markup stays text",
                "fields": {
                    "title": "<b>x</b>"
                },
                "title": "<b>x</b>",
                "project": false,
                "review": false,
                "detail": false
            },];
    }

    function test_segmentTexts(data) {
        const row = createTemporaryObject(segmentRow, test, {
                "segment": segment(data.fields)
            });
        waitForRendering(row);
        compare(find(row, "title").text, data.title);
        compare(find(row, "title").textFormat, Text.PlainText);
        compare(find(row, "project").visible, data.project);
        compare(find(row, "review").visible, data.review);
        compare(find(row, "detail").visible, data.detail);
        compare(find(row, "duration").text, "1h 5m");
        compare(find(row, "time").text, Format.clock(1748768700000));
    }

    function test_segmentDotFollowsTheBillableFlag() {
        const billable = createTemporaryObject(segmentRow, test, {
                "segment": segment({
                        "billable": true
                    })
            });
        compare(find(billable, "dot").color, billable.Theme.accent);
        const not = createTemporaryObject(segmentRow, test, {
                "segment": segment({
                        "billable": false
                    })
            });
        compare(find(not, "dot").color, not.Theme.textSubtle);
        const idle = createTemporaryObject(segmentRow, test, {
                "segment": segment({
                        "category": "Idle",
                        "billable": true
                    })
            });
        compare(find(idle, "dot").color, idle.Theme.textTertiary);
    }

    function test_segmentRowIsAButton() {
        const row = createTemporaryObject(segmentRow, test, {
                "segment": segment({
                        "needsReview": true
                    })
            });
        waitForRendering(row);
        const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'clicked' }", test);
        spy.target = row;
        // A click on the review chip reaches the row.
        const chip = find(row, "review");
        const p = chip.mapToItem(row, chip.width / 2, chip.height / 2);
        mouseClick(row, p.x, p.y);
        compare(spy.count, 1);
    }

    function entry(fields) {
        return Object.assign({
                "tsMs": 1748768700000,
                "feature": "synthesis",
                "host": "api.example.com",
                "path": "/v1/chat/completions",
                "status": 200,
                "latencyMs": 1234,
                "reqBytes": 1536,
                "respBytes": 1023
            }, fields);
    }

    function test_logPath_data() {
        return [{
                "tag": "method word removed",
                "path": "POST /v1/chat",
                "shown": "api.example.com/v1/chat"
            }, {
                "tag": "lower-case method removed",
                "path": "get /v1/models",
                "shown": "api.example.com/v1/models"
            }, {
                "tag": "leading spaces do not count",
                "path": "  DELETE /x",
                "shown": "api.example.com/x"
            }, {
                "tag": "inner spaces of the rest kept",
                "path": "PUT /a b",
                "shown": "api.example.com/a b"
            }, {
                "tag": "no space",
                "path": "/v1/chat",
                "shown": "api.example.com/v1/chat"
            }, {
                "tag": "first word not a method",
                "path": "FETCH /x",
                "shown": "api.example.comFETCH /x"
            }, {
                "tag": "method word alone",
                "path": "POST",
                "shown": "api.example.comPOST"
            }, {
                "tag": "method and a trailing space",
                "path": "POST ",
                "shown": "api.example.comPOST "
            }, {
                "tag": "empty",
                "path": "",
                "shown": "api.example.com"
            },];
    }

    function test_logPath(data) {
        const row = createTemporaryObject(logRow, test, {
                "entry": entry({
                        "path": data.path
                    })
            });
        compare(find(row, "endpoint").text, data.shown);
    }

    function test_logStatus_data() {
        return [{
                "tag": "no reply",
                "status": 0,
                "text": "ERR",
                "ok": false
            }, {
                "tag": "200",
                "status": 200,
                "text": "200",
                "ok": true
            }, {
                "tag": "299",
                "status": 299,
                "text": "299",
                "ok": true
            }, {
                "tag": "300",
                "status": 300,
                "text": "300",
                "ok": false
            }, {
                "tag": "404",
                "status": 404,
                "text": "404",
                "ok": false
            }, {
                "tag": "500",
                "status": 500,
                "text": "500",
                "ok": false
            },];
    }

    function test_logStatus(data) {
        const row = createTemporaryObject(logRow, test, {
                "entry": entry({
                        "status": data.status
                    })
            });
        const status = find(row, "status");
        compare(status.text, data.text);
        compare(status.color, data.ok ? row.Theme.ok : row.Theme.accent);
    }

    function test_logTexts() {
        const row = createTemporaryObject(logRow, test, {
                "entry": entry({
                        "feature": "<img src='x'>"
                    })
            });
        compare(find(row, "time").text, Format.clock(1748768700000));
        compare(find(row, "feature").text, "<img src='x'>");
        compare(find(row, "latency").text, "1234 ms");
        compare(find(row, "sizes").text, "↑1.5 KB  ↓1023 B");
        for (const name of ["time", "feature", "endpoint", "status", "latency", "sizes"])
            compare(find(row, name).textFormat, Text.PlainText, name);
    }
}
