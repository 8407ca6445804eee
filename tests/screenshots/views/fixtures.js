.pragma library

// One working day as the core would publish it, for the screenshots of the main window,
// the record page and the tray panel.
const day = 1748736000000; // 2025-06-01 00:00 UTC
const hour = 3600000;

function segment(from, to, category, billable, title, detail, project, needsReview) {
    return {
        startMs: day + from * hour,
        endMs: day + to * hour,
        ms: Math.round((to - from) * hour),
        category: category,
        billable: billable,
        title: title,
        detail: detail,
        project: project,
        needsReview: needsReview
    };
}

const summary = {
    fromMs: day + 9 * hour,
    toMs: day + 12.5 * hour,
    totalMs: 3.5 * hour,
    narrative: "You spent the morning on the Acme invoice export: fixed the half-cent rounding in the PDF totals, then reviewed the quarter's numbers with the team.",
    categories: [
        { category: "Coding", ms: 7200000 },
        { category: "Meetings", ms: 2700000 },
        { category: "Social media", ms: 1200000 },
        { category: "Idle", ms: 1500000 }
    ],
    segments: [
        segment(9, 11, "Coding", true, "Invoice export rounding", "Fixed the half-cent rounding in the PDF totals.", "Acme Billing", false),
        segment(11, 11.75, "Meetings", false, "Quarterly numbers call", "", null, true),
        segment(11.75, 12.1, "Social media", false, "Reading the timeline", "", "", false),
        segment(12.1, 12.5, "Idle", false, "Away", "", null, false)
    ],
    pending: 3,
    degraded: false,
    model: "gpt-4o-mini"
};

const evidence = {
    decider: "AI",
    review: false,
    frames: [
        { id: day + 9.1 * hour, time: "09:06", window: "invoice_export.py — acme-billing — Visual Studio Code", ocr: "def round_half_cent(total): return (total * 100).quantize(Decimal('1'), ROUND_HALF_UP) / 100" },
        { id: day + 9.6 * hour, time: "09:36", window: "Terminal — pytest tests/test_export.py", ocr: "12 passed in 0.84s" },
        { id: day + 10.4 * hour, time: "10:24", window: "Acme Billing — Invoice #2025-0142 (PDF)", ocr: "" }
    ]
};

const categories = [
    { name: "Coding", billableDefault: true, isIdle: false },
    { name: "Meetings", billableDefault: true, isIdle: false },
    { name: "Social media", billableDefault: false, isIdle: false },
    { name: "Idle", billableDefault: false, isIdle: true }
];

const suggestions = [
    { id: 1, subject: "news.ycombinator.com", kind: "domain", totalMs: 5400000, sample: "Ask HN: How do you track billable hours across clients?", status: "pending" },
    { id: 2, subject: "acme-billing", kind: "repo", totalMs: 12600000, sample: "src/export/invoice_export.py", status: "pending" },
    { id: 3, subject: "Figma", kind: "app", totalMs: 2400000, sample: "", status: "pending" }
];

// The first item named `name` under `item`, depth first, or null.
function find(item, name) {
    if (!item)
        return null;
    if (item.objectName === name)
        return item;
    for (let i = 0; i < item.children.length; ++i) {
        const found = find(item.children[i], name);
        if (found)
            return found;
    }
    return null;
}

// A name of 120 characters, as a user may type one.
const longName = "Quarterly reconciliation of the northern region ledger for the enterprise resource planning migration programme 2025";

// The categories with one more, named at that length.
const longCategories = [{ name: longName, billableDefault: true, isIdle: false }].concat(categories);

// A day of 18 segments, for the scrolled Record page.
function longDay() {
    const segments = [];
    const titles = ["Invoice export rounding", "Quarterly numbers call", "Ledger migration script", "Code review: tax rules", "Reading the timeline", "Client email follow-up"];
    const categories = ["Coding", "Meetings", "Coding", "Coding", "Social media", "Email"];
    for (let i = 0; i < 18; ++i) {
        const from = 8 + i * 0.5;
        segments.push(segment(from, from + 0.5, categories[i % 6], categories[i % 6] !== "Social media", titles[i % 6], i % 3 === 0 ? "Worked through the pending items of the morning list." : "", i % 2 === 0 ? "Acme Billing" : "", i % 4 === 1));
    }
    return Object.assign({}, summary, {
        fromMs: day + 8 * hour,
        toMs: day + 17 * hour,
        totalMs: 9 * hour,
        segments: segments,
        pending: 0
    });
}

// A day whose names are as long as a user or a window makes them, with a title whose
// right-to-left override must not reverse it.
function longNamesDay() {
    return Object.assign({}, summary, {
        segments: [
            segment(9, 10, "Coding", true, longName, longName + ". " + summary.narrative, longName, true),
            segment(10, 11, "Coding", true, "\u202Egnp.exe", "", "Acme Billing", false),
            segment(11, 12.5, longName, false, "", "", "", false)
        ],
        categories: [{ category: longName, ms: 3 * hour }, { category: "Coding", ms: 1.5 * hour }]
    });
}

const longEvidence = {
    decider: "AI",
    review: false,
    frames: [
        { id: day + 9.1 * hour, time: "09:06", window: longName + " — Visual Studio Code", ocr: longName + " " + longName },
        { id: day + 9.6 * hour, time: "09:36", window: "\u202Egnp.exe — Files", ocr: "" }
    ]
};
