import QtQuick
import QtTest
import Tavro
import Tavro.Design
import "helpers.js" as H

// Names a user types or a window supplies, 120 characters long, at the widths the main
// window (1120 x 760) and the tray panel give them: each is cut to its room, and every
// control beside it stays inside its card, where it can be reached.
TestCase {
    id: test

    // The fake core: what the tests set and read beyond the interface views see.
    readonly property var fake: Core

    name: "LongNames"
    width: 900
    height: 1200
    // Shown, so the views' visibility and clicks behave as in a window.
    visible: true
    when: windowShown

    readonly property string longName: "Quarterly-reconciliation-of-the-northern-region-ledger-for-the-enterprise-resource-planning-migration-programme-2025"
    readonly property real hour: 3600000

    Component {
        id: clientsPage

        ClientsProjectsPage {
            width: 899
            height: 1200
        }
    }

    Component {
        id: segmentRow

        SegmentRow {
            width: 760
        }
    }

    Component {
        id: evidenceCard

        SegmentEvidenceView {
            width: 682
        }
    }

    Component {
        id: panel

        MenuBarView {}
    }

    Component {
        id: categoryBar

        CategoryBar {
            width: 728
        }
    }

    Component {
        id: settingsPage

        GeneralSettingsPage {
            width: 680
            height: 1200
        }
    }

    Component {
        id: repoRow

        RepoRow {
            width: 320
        }
    }

    function init() {
        fake.reset();
    }

    function longSegment() {
        return { startMs: 10 * hour, endMs: 11 * hour, ms: hour, category: test.longName, billable: true, title: test.longName, detail: test.longName + " " + test.longName, project: test.longName, needsReview: true };
    }

    function test_cases_data() {
        return [
            {
                tag: "client card and project row",
                component: clientsPage,
                setup: () => {
                    fake.setState("clients", [{ id: 1, name: test.longName, defaultRate: 150, currency: "USD", archived: false }]);
                    fake.setState("projects", [{ id: 10, clientId: 1, name: test.longName, billable: true, hourlyRate: 165.5, currency: "USD", archived: false, hints: { appNames: [], domains: [], keywords: [test.longName], repoPaths: [test.longName] } }]);
                },
                cards: [{ card: "clientCard", inside: ["clientName", "clientMenuButton", "projectRow"] }, { card: "projectRow", inside: ["projectName", "billableChip", "rateChip", "hours", "matches", "projectMenuButton"] }]
            },
            {
                tag: "segment row",
                component: segmentRow,
                props: { segment: longSegment() },
                cards: [{ card: "", inside: ["title", "review", "detail", "project", "duration"] }],
                apart: [["title", "project"], ["review", "project"]]
            },
            {
                tag: "evidence card",
                component: evidenceCard,
                props: { segment: longSegment(), endMs: 11 * hour, model: "m" },
                answer: { decider: "AI", review: false, frames: [{ id: 1, time: "10:00", window: test.longName, ocr: test.longName + " " + test.longName }] },
                cards: [{ card: "", inside: ["deciderChip", "evidenceChip", "frameWindow", "frameOcr"] }]
            },
            {
                tag: "question card",
                component: panel,
                setup: () => {
                    fake.setState("categories", [{ name: test.longName, billableDefault: true, isIdle: false }]);
                    fake.setState("pendingSuggestions", [{ id: 1, subject: test.longName, kind: "repo", totalMs: hour, sample: test.longName + " " + test.longName, status: "pending" }]);
                },
                cards: [{ card: "promptCard", inside: ["kindChip", "question", "sample", "categoryPicker", "dismiss", "answer"] }]
            },
            {
                tag: "category legend",
                component: categoryBar,
                props: { categories: [{ category: test.longName, ms: hour }], total: hour },
                cards: [{ card: "", inside: ["name", "duration"] }]
            },
            {
                tag: "correction rule",
                component: settingsPage,
                setup: () => fake.setState("editableRules", [{ matchValue: test.longName, category: test.longName, billable: true }]),
                cards: [{ card: "correctionsCard", inside: ["ruleMatch", "ruleCategory", "ruleBillable", "forgetButton"] }]
            },
            {
                tag: "repository row",
                component: repoRow,
                props: { name: test.longName, value: "12h · 4 days", ratio: 0.5 },
                cards: [{ card: "", inside: ["repoName", "repoValue", "shareBar"] }]
            }
        ];
    }

    // Whether `item` lies within `box` (half a pixel of rounding allowed).
    function inside(item, box) {
        const at = item.mapToItem(box, 0, 0);
        return at.x >= -0.5 && at.y >= -0.5 && at.x + item.width <= box.width + 0.5 && at.y + item.height <= box.height + 0.5;
    }

    function test_cases(data) {
        if (data.setup)
            data.setup();
        const view = createTemporaryObject(data.component, test, data.props ?? {});
        verify(view);
        if (view.load)
            view.load();
        if (data.answer)
            fake.answer(fake.lastToken("segmentEvidence"), data.answer);
        waitForRendering(view);
        for (const c of data.cards) {
            const cards = c.card === "" ? [view] : H.findAll(view, c.card).filter(i => H.shown(i, view));
            verify(cards.length > 0, "a " + c.card + " is shown");
            for (const card of cards) {
                for (const name of c.inside) {
                    const items = H.findAll(card, name).filter(i => H.shown(i, card));
                    verify(items.length > 0, name + " is shown");
                    // A wrapped line can grow the card one polish after the first frame: an
                    // overflow is what does not settle.
                    for (const item of items)
                        tryVerify(() => inside(item, card), 2000, name + " lies inside " + (c.card || "the view") + ": " + JSON.stringify(item.mapToItem(card, 0, 0)) + " " + item.width + "x" + item.height + " in " + card.width + "x" + card.height);
                }
            }
        }
        for (const pair of data.apart ?? []) {
            const left = H.find(view, pair[0]);
            const right = H.find(view, pair[1]);
            verify(left.mapToItem(view, left.width, 0).x <= right.mapToItem(view, 0, 0).x, pair[0] + " ends before " + pair[1] + " begins");
        }
    }

    function test_aCutNameShowsItsWholeTextOnHover() {
        const row = createTemporaryObject(segmentRow, test, { segment: longSegment() });
        waitForRendering(row);
        const title = H.find(row, "title");
        verify(title.truncated);
        mouseMove(title, 20, title.height / 2);
        const tip = () => H.findAll(title, "").map(i => i.item).find(t => t && t.opened);
        tryVerify(() => tip() !== undefined, 3000, "a tooltip opens");
        compare(tip().text, test.longName);
        mouseMove(row, row.width - 2, row.height - 2);
    }
}
