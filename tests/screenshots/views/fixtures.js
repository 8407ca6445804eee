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
