import QtQuick
import QtTest
import Tavro
import Tavro.Design

// The Overview, History and Reports pages, which draw the year's statistics.
// The fake core's own methods (setResult, reset, ...) are unknown to qmllint's Core.
// qmllint disable type
TestCase {
    id: test

    name: "YearPages"
    width: 1000
    height: 900
    visible: true
    when: windowShown

    readonly property var year: ({
            "totalActiveMs": 5400000,
            "idleMs": 30000,
            "activeDays": 1,
            "busiestDate": "2026-03-01",
            "busiestMs": 5400000,
            "calendar": [{
                    "date": "2026-03-01",
                    "activeMs": 5400000
                }],
            "projects": [{
                    "name": "web",
                    "activeMs": 5000000,
                    "days": 3
                }, {
                    "name": "__all__",
                    "activeMs": 1000,
                    "days": 1
                }],
            "apps": [{
                    "name": "Code",
                    "activeMs": 3600000,
                    "days": 0
                }]
        })

    Component {
        id: overviewComponent

        OverviewPage {
            width: 1000
            height: 900
        }
    }

    Component {
        id: historyComponent

        HistoryPage {
            width: 800
            height: 900
        }
    }

    Component {
        id: reportsComponent

        ReportsPage {
            width: 900
            height: 700
        }
    }

    Component {
        id: integrationsComponent

        IntegrationsPage {
            width: 800
            height: 500
        }
    }

    Component {
        id: invoicesComponent

        InvoicesPage {
            width: 800
            height: 500
        }
    }

    // The arguments of the latest call of `operation`.
    function lastArgs(operation) {
        const calls = Core.callArgs(operation);
        return calls.length > 0 ? calls[calls.length - 1] : [];
    }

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

    function find(item, name) {
        const all = findAll(item, name);
        return all.length > 0 ? all[0] : null;
    }

    function shown(item, name) {
        return findAll(item, name).filter(t => t.visible).map(t => t.text);
    }

    function init() {
        Core.reset();
    }

    function load(component, result) {
        Core.setResult("overview", result);
        const page = createTemporaryObject(component, test);
        tryVerify(() => page.stats !== null);
        waitForRendering(page);
        return page;
    }

    // --- Overview ---

    function test_overviewFigures() {
        Core.setResult("overview", year);
        const page = createTemporaryObject(overviewComponent, test);
        // Before the first answer.
        verify(find(page, "loadingText").visible);
        tryVerify(() => page.stats !== null);
        waitForRendering(page);
        verify(!find(page, "loadingText").visible);
        verify(!find(page, "emptyCard").visible);
        compare(shown(page, "statValue"), ["1h 30m", "1", "1h 30m", "1m"]);
        compare(shown(page, "statLabel"), ["Active time", "Active day", "Busiest · 2026-03-01", "Idle"]);
        compare(find(page, "factLine").text, "You've logged 1h 30m across 1 active day this year.");
        compare(shown(page, "repoName"), ["All activity", "web", "__all__"]);
        compare(shown(page, "repoValue"), ["1h 23m · 3d", "<1m · 1d"]);
        compare(shown(page, "appName"), ["Code"]);
        compare(shown(page, "appTime"), ["1h"]);
        // The busiest repository fills its bar; a tiny share still shows a sliver.
        const bars = findAll(page, "shareBar").filter(b => b.visible);
        const fills = findAll(page, "shareFill").filter(f => f.visible);
        compare(fills[0].width, bars[0].width);
        compare(fills[1].width, 2);
        compare(lastArgs("overview")[2], null);
    }

    function test_overviewEmptyAndZeroFigures() {
        let page = load(overviewComponent, {
            "totalActiveMs": 0,
            "idleMs": 0,
            "activeDays": 0,
            "busiestMs": 0,
            "calendar": [],
            "projects": [],
            "apps": []
        });
        const empty = find(page, "emptyCard");
        verify(empty.visible);
        compare(empty.message, "No activity yet. Record a session and your " + new Date().getFullYear() + " shows up here, day by day.");
        verify(!find(page, "statistics").visible);

        // A day counted with no time, and no busiest time: "-" and the plural.
        page = load(overviewComponent, {
            "totalActiveMs": 0,
            "idleMs": 0,
            "activeDays": 0,
            "busiestDate": "2026-01-02",
            "busiestMs": 0,
            "calendar": [{
                    "date": "2026-01-02",
                    "activeMs": 0
                }],
            "projects": [],
            "apps": []
        });
        verify(find(page, "statistics").visible);
        compare(shown(page, "statValue"), ["0m", "0", "-", "0m"]);
        compare(shown(page, "statLabel")[2], "Busiest · 2026-01-02");
        compare(find(page, "factLine").text, "You've logged 0m across 0 active days this year.");
        verify(!find(page, "appList").visible);
    }

    function test_choosingARepositoryFiltersAndChoosingAgainClears() {
        const page = load(overviewComponent, year);
        const rows = () => findAll(page, "repoRow");
        rows()[1].clicked();
        compare(lastArgs("overview")[2], "web");
        tryCompare(page, "loading", false);
        compare(find(page, "factLine").text, "You've logged 1h 30m across 1 active day this year on web.");
        compare(find(page, "heatSelected").text, "web");
        verify(rows()[1].active);
        rows()[1].clicked();
        compare(lastArgs("overview")[2], null);

        // A repository whose name is any text at all still reloads when chosen.
        rows()[2].clicked();
        compare(lastArgs("overview")[2], "__all__");
        const calls = Core.calls().filter(c => c === "overview").length;
        find(page, "clearButton").clicked();
        compare(Core.calls().filter(c => c === "overview").length, calls + 1);
        compare(lastArgs("overview")[2], null);
        rows()[1].clicked();
        rows()[0].clicked();
        compare(lastArgs("overview")[2], null);
        verify(rows()[0].active);
    }

    // Cells as "level" or "-" for a void one, column by column.
    function grid(columns) {
        return columns.map(c => c.cells.map(cell => cell.isVoid ? "-" : String(cell.level)).join(""));
    }

    function test_heatMap2023() {
        const calendar = [{
                "date": "2023-01-01",
                "activeMs": 3600000
            }, {
                "date": "2023-01-02",
                "activeMs": 3600001
            }, {
                "date": "2023-01-03",
                "activeMs": 10800000
            }, {
                "date": "2023-01-04",
                "activeMs": 14400000
            }, {
                "date": "2023-01-05",
                "activeMs": 0
            }, {
                "date": "2023-01-09",
                "activeMs": 7200000
            }, {
                "date": "2023-01-12",
                "activeMs": 14000000
            }];
        const columns = HeatMap.columns(2023, calendar, "2023-01-12");
        // 1 January 2023 is a Sunday: no leading void cells, and 31 December opens a 53rd
        // column of its own.
        compare(columns.length, 53);
        compare(columns[0].id, 0);
        compare(columns[0].cells[0].id, "0-0");
        compare(columns[1].cells[4].id, "1-4");
        compare(grid(columns).slice(0, 3), ["1234000", "02004--", "-------"]);
        compare(grid(columns)[52], "-------");

        // A year seen from its last day: every day up to it counts.
        const full = grid(HeatMap.columns(2023, calendar, "2023-12-31"));
        compare(full[1], "0200400");
        compare(full[52], "0------");
    }

    function test_heatMap2028() {
        // 1 January 2028 is a Saturday of a leap year: it ends column 0, and the year takes
        // 54 columns.
        const calendar = [{
                "date": "2028-01-01",
                "activeMs": 1000
            }, {
                "date": "2028-02-29",
                "activeMs": 4000
            }, {
                "date": "2027-12-31",
                "activeMs": 4000
            }];
        let columns = HeatMap.columns(2028, calendar, "2028-12-31");
        compare(columns.length, 54);
        compare(grid(columns)[0], "------1");
        // 29 February 2028 is a Tuesday, the 60th day: column 9, row 2.
        compare(columns[9].cells[2].level, 4);
        compare(grid(columns)[53], "0------");
        // Seen from before the year began, every day is still to come.
        columns = HeatMap.columns(2028, calendar, "2026-12-14");
        verify(grid(columns).every(c => c === "-------"));
    }

    // --- History ---

    function test_historyListsDaysNewestFirstRankedByTheBusiest() {
        const page = load(historyComponent, {
            "totalActiveMs": 1,
            "calendar": [{
                    "date": "2026-01-03",
                    "activeMs": 1800000
                }, {
                    "date": "2026-01-05",
                    "activeMs": 6000000
                }, {
                    "date": "2026-01-04",
                    "activeMs": 0
                }, {
                    "date": "2026-01-01",
                    "activeMs": 600000
                }, {
                    "date": "2026-01-02",
                    "activeMs": 2400000
                }],
            "projects": [],
            "apps": []
        });
        compare(shown(page, "dayDate"), ["2026-01-05", "2026-01-03", "2026-01-02", "2026-01-01"]);
        compare(shown(page, "dayTime"), ["1h 40m", "30m", "40m", "10m"]);
        // 100, 30, 40 and 10 minutes: 4, 1 (1.7), 2 (2.1) and 1 (0.9, raised to 1).
        const squares = findAll(page, "daySquare").map(s => s.color.toString());
        compare(squares, [4, 1, 2, 1].map(l => Theme.rules.heatColor(l).toString()));
        verify(!find(page, "emptyCard").visible);
    }

    function test_historyLoadingThenEmpty() {
        Core.setResult("overview", {
            "totalActiveMs": 0,
            "calendar": [{
                    "date": "2026-01-04",
                    "activeMs": 0
                }],
            "projects": [],
            "apps": []
        });
        const page = createTemporaryObject(historyComponent, test);
        verify(find(page, "loadingText").visible);
        verify(!find(page, "emptyCard").visible);
        tryVerify(() => find(page, "emptyCard").visible);
        verify(!find(page, "loadingText").visible);
        compare(find(page, "emptyCard").message, "No recorded days yet. Start a session and your history builds here.");
        verify(!find(page, "dayList").visible);
    }

    // --- Reports ---

    function test_reportsTotals_data() {
        return [{
                "tag": "one millisecond",
                "total": 1,
                "days": 1,
                "stats": true,
                "labels": ["Active this year", "Active day", "Idle"]
            }, {
                "tag": "nothing",
                "total": 0,
                "days": 0,
                "stats": false
            }, {
                "tag": "two days",
                "total": 7200000,
                "days": 2,
                "stats": true,
                "labels": ["Active this year", "Active days", "Idle"]
            }];
    }

    function test_reportsTotals(data) {
        const page = load(reportsComponent, {
            "totalActiveMs": data.total,
            "idleMs": 600000,
            "activeDays": data.days,
            "calendar": [],
            "projects": [],
            "apps": []
        });
        compare(find(page, "stats").visible, data.stats);
        compare(find(page, "emptyCard").visible, !data.stats);
        if (data.stats) {
            compare(shown(page, "statLabel"), data.labels);
            compare(shown(page, "statValue")[1], String(data.days));
            compare(shown(page, "statValue")[2], "10m");
        } else {
            compare(find(page, "emptyCard").message, "No activity yet. Totals appear once you've recorded a session.");
        }
    }

    function test_reportsRecap_data() {
        return [{
                "tag": "items and a next step",
                "recap": {
                    "done": ["Shipped the export", "Fixed rounding"],
                    "next": "Write the release note"
                },
                "marks": ["✓", "✓", "→"],
                "texts": ["Shipped the export", "Fixed rounding", "Write the release note"],
                "note": ""
            }, {
                "tag": "only a next step",
                "recap": {
                    "done": [],
                    "next": "Start"
                },
                "marks": ["→"],
                "texts": ["Start"],
                "note": ""
            }, {
                "tag": "nothing",
                "recap": {
                    "done": []
                },
                "marks": [],
                "texts": [],
                "note": "Nothing to recap yet."
            }, {
                "tag": "failed",
                "recap": {
                    "done": [],
                    "error": "Tavro is offline."
                },
                "marks": [],
                "texts": [],
                "note": "Couldn't write a recap: Tavro is offline."
            }];
    }

    function test_reportsRecap(data) {
        const page = load(reportsComponent, year);
        const button = find(page, "generateButton");
        compare(button.text, "Generate recap");
        Core.setResult("generateRecap", data.recap);
        button.clicked();
        compare(button.text, "Generating…");
        verify(!button.enabled);
        tryCompare(button, "text", "Generate recap");
        verify(button.enabled);
        waitForRendering(page);
        compare(shown(page, "recapMark"), data.marks);
        compare(shown(page, "recapText"), data.texts);
        compare(find(page, "recapNote").visible ? find(page, "recapNote").text : "", data.note);
    }

    // --- Invoices and Integrations ---

    function test_invoices() {
        const page = createTemporaryObject(invoicesComponent, test);
        compare(find(page, "emptyCard").message, "No invoices yet. Approve billable blocks, then draft an invoice for a client period.");
    }

    function test_integrationSwitchesStartGitOnCalendarOffAndStoreAtOnce() {
        const page = createTemporaryObject(integrationsComponent, test);
        const git = find(page, "gitToggle");
        const calendar = find(page, "calendarToggle");
        verify(git.isOn);
        verify(!calendar.isOn);
        git.toggled(false);
        calendar.toggled(true);
        verify(!git.isOn);
        verify(calendar.isOn);
        compare(String(Preferences.value("tavro.integrations.git")), "false");
        compare(String(Preferences.value("tavro.integrations.calendar")), "true");
        // A second page (another window) shows the same values.
        const other = createTemporaryObject(integrationsComponent, test);
        verify(!find(other, "gitToggle").isOn);
        git.toggled(true);
        calendar.toggled(false);
        verify(find(other, "gitToggle").isOn);
        verify(!find(other, "calendarToggle").isOn);
    }
}
