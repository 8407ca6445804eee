import QtQuick
import QtTest
import Tavro
import "helpers.js" as H

TestCase {
    id: test

    // The fake core: what the tests set and read beyond the interface views see.
    readonly property var fake: Core

    name: "Evidence"
    width: 600
    height: 600
    // Shown, so the views' visibility and clicks behave as in a window.
    visible: true
    when: windowShown

    Component {
        id: segmentView

        SegmentEvidenceView {
            width: 500
        }
    }

    Component {
        id: evidenceView

        EvidenceView {
            width: 500
        }
    }

    function init() {
        fake.reset();
    }

    function seg(props) {
        return Object.assign({ startMs: 1000, endMs: 2000, ms: 1000, category: "coding", billable: true, title: "t", detail: "", needsReview: false }, props || {});
    }

    function make(component, props) {
        const view = createTemporaryObject(component, test, props);
        verify(view);
        return view;
    }

    function chipTexts(view) {
        const chips = H.find(view, "chips");
        const texts = [];
        for (let i = 0; i < chips.children.length; ++i) {
            if (chips.children[i].text !== undefined)
                texts.push(chips.children[i].text);
        }
        return texts;
    }

    function visibleText(view, name) {
        const found = H.find(view, name);
        return found && H.shown(found, view) ? found.text : null;
    }

    function test_chips_data() {
        return [
            { tag: "no project", segment: seg({ project: undefined }), chips: ["category: coding", "billable"] },
            { tag: "empty project", segment: seg({ project: "", billable: false }), chips: ["category: coding", "non-billable"] },
            { tag: "with project", segment: seg({ project: "Acme site" }), chips: ["category: coding", "project: Acme site", "billable"] }
        ];
    }

    function test_chips(data) {
        const view = make(segmentView, { segment: data.segment, endMs: 3000, model: "m" });
        compare(chipTexts(view), data.chips);
    }

    function test_deciderChip_data() {
        return [
            { tag: "you", decider: "you", review: false, text: "you confirmed" },
            { tag: "AI", decider: "AI", review: true, text: "AI" },
            { tag: "measured, to review", decider: "measured", review: true, text: "measured · review?" },
            { tag: "measured", decider: "measured", review: false, text: "measured" },
            { tag: "unknown", decider: "ai", review: false, text: "…" }
        ];
    }

    function test_deciderChip(data) {
        const view = make(segmentView, { segment: seg({ needsReview: data.review }), endMs: 3000, model: "m" });
        compare(visibleText(view, "deciderChip"), "…");
        compare(visibleText(view, "noFrames"), null);
        fake.answer(fake.lastToken("segmentEvidence"), { decider: data.decider, review: data.review, frames: [] });
        compare(visibleText(view, "deciderChip"), data.text);
        compare(visibleText(view, "noFrames"), "No frames captured for this range.");
    }

    function test_frames() {
        const view = make(segmentView, { segment: seg(), endMs: 3000, model: "m" });
        fake.answer(fake.lastToken("segmentEvidence"), { decider: "AI", review: false, frames: [{ id: 1, time: "09:05", window: "Editor — main.cpp", ocr: "int main()" }, { id: 2, time: "09:07", window: "Terminal", ocr: "" }] });
        compare(visibleText(view, "capturedCaption"), "Captured evidence");
        const windows = H.findAll(view, "frameWindow").map(t => t.text);
        compare(windows, ["Editor — main.cpp", "Terminal"]);
        const excerpts = H.findAll(view, "frameOcr").filter(t => H.shown(t, view)).map(t => t.text);
        compare(excerpts, ["int main()"]);
        compare(visibleText(view, "noFrames"), null);
    }

    function test_reloadsWhenTheSpanChangesAndKeepsTheOldEvidenceMeanwhile() {
        const view = make(segmentView, { segment: seg(), endMs: 3000, model: "m" });
        compare(fake.callCount("segmentEvidence"), 1);
        const first = fake.lastToken("segmentEvidence");
        fake.answer(first, { decider: "you", review: false, frames: [] });
        view.endMs = 4000;
        compare(fake.callCount("segmentEvidence"), 2);
        compare(fake.callArgs("segmentEvidence")[1][1], 4000);
        compare(visibleText(view, "deciderChip"), "you confirmed");
        // An answer to the earlier request changes nothing any more.
        fake.answer(first, { decider: "AI", review: false, frames: [] });
        compare(visibleText(view, "deciderChip"), "you confirmed");
        fake.answer(fake.lastToken("segmentEvidence"), { decider: "AI", review: false, frames: [] });
        compare(visibleText(view, "deciderChip"), "AI");
        // The same span again asks nothing.
        view.model = "m";
        compare(fake.callCount("segmentEvidence"), 2);
    }

    function test_evidenceViewSources_data() {
        return [
            { tag: "block with a summary", props: { block: { summary: "Invoice run", evidence: ["app: Mail"] } }, title: "Why", expectTitle: "Invoice run", detail: null, chips: ["app: Mail"] },
            { tag: "block without a summary", props: { block: { summary: "", evidence: [] } }, expectTitle: "Block", detail: null, chips: [] },
            { tag: "segment without detail", props: { segment: seg({ project: "P" }) }, expectTitle: "Why this", detail: null, chips: ["category: coding", "project: P", "billable"] },
            { tag: "segment with detail", props: { segment: seg({ detail: "Reviewed a PR" }) }, expectTitle: "Why this", detail: "Reviewed a PR", chips: ["category: coding", "billable"] }
        ];
    }

    function test_evidenceViewSources(data) {
        const view = make(evidenceView, data.props);
        compare(visibleText(view, "evidenceTitle"), data.expectTitle);
        compare(visibleText(view, "evidenceDetail"), data.detail);
        compare(view.evidence, data.chips);
        compare(visibleText(view, "noEvidence"), data.chips.length === 0 ? "No evidence recorded." : null);
    }
}
