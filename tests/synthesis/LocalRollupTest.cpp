/*
 * Checks Synthesizer::localRollup on small hand-built days: empty spans, dwell capping, idle
 * handling, the join gap, short-run absorption, rule matching, labels and projects, and the
 * narrative. Each test builds frames with addRun or frame(), rolls them up through the rollup
 * helper, which fixes the span start at 0 and passes three pending frames, and then checks summary
 * or segment fields. Some tests also call trimLabel and localNarrative directly to pin down their
 * cutting and rounding.
 */
#include <gtest/gtest.h>

#include "synthesis/FrameBuilder.h"
#include "synthesis/SynthesizerRollup.h"

using namespace tavro;
using namespace tavro::testing;

namespace {

// In these tests, unmatched work comes out as "Client work" and idle runs come out as "Break", the
// only entry with its last flag set.
const std::vector<CatDesc> kDefaultCats = {{"Client work", "", true, false},
                                           {"Internal", "", false, false},
                                           {"Admin", "", false, false},
                                           {"Comms", "", true, false},
                                           {"Break", "", false, true}};

// The last frame's dwell runs up to toMs, so toMs sets how long the final run lasts.
SessionSummary rollup(const std::vector<SynthFrame>& frames, int64_t toMs,
                      const std::vector<CatDesc>& cats = kDefaultCats,
                      const std::vector<ActivityRule>& rules = {},
                      const std::vector<ProjDesc>& projects = {}) {
  return Synthesizer::localRollup({.frames = frames,
                                   .fromMs = 0,
                                   .toMs = toMs,
                                   .pending = 3,
                                   .cats = cats,
                                   .projects = projects,
                                   .rules = rules});
}

// Frames of one activity every `step` ms from `start` for `count` frames.
void addRun(std::vector<SynthFrame>& frames, int64_t start, int count, int64_t step,
            const std::string& app, const std::string& window, const std::string& repo = "",
            const std::string& category = "work") {
  // Timestamps are start + k * step; an "idle" category also makes frame() write idle="300s" into
  // the signals.
  for (int k = 0; k < count; ++k)
    frames.push_back(frame(start + k * step, app, window, repo, category));
}

}  // namespace

TEST(LocalRollup, EmptyAndSingleFrameSpans) {
  const SessionSummary empty = rollup({}, 1000000);
  EXPECT_TRUE(empty.segments.empty());
  EXPECT_TRUE(empty.categories.empty());
  EXPECT_EQ(empty.totalMs, 0);
  EXPECT_EQ(empty.narrative, "Local summary of 0 frames over ~0 min: no measurable activity.");
  EXPECT_EQ(empty.model, "local");
  EXPECT_FALSE(empty.degraded);
  EXPECT_EQ(empty.pending, 3);
  EXPECT_FALSE(empty.error);

  // There are no categories here, so unmatched work keeps the plain name "work" and is flagged for
  // review; with no projects, the repo signal becomes the project.
  const SessionSummary one = rollup({frame(990000, "Code", "main.rs", "tavro")}, 1000000, {});
  ASSERT_EQ(one.segments.size(), 1u);
  EXPECT_EQ(one.segments[0].startMs, 990000);
  EXPECT_EQ(one.segments[0].ms, 10000);
  EXPECT_EQ(one.segments[0].endMs, 1000000);
  EXPECT_EQ(one.segments[0].category, "work");
  EXPECT_FALSE(one.segments[0].billable);
  EXPECT_TRUE(one.segments[0].needsReview);
  EXPECT_EQ(one.segments[0].project, "tavro");
  // 10,000 ms is under one whole minute, so it shows as 0m.
  EXPECT_EQ(one.narrative, "Local summary of 1 frames over ~0 min: work 0m.");
}

TEST(LocalRollup, DwellIsCappedAndNeverNegative) {
  const std::vector<SynthFrame> frames = {frame(0, "Code", "a", "r"), frame(0, "Code", "a", "r"),
                                          frame(600000, "Code", "a", "r")};
  const SessionSummary s = rollup(frames, 610000);
  // 0 for the frame at the same time, 300,000 for the 10-minute gap, 10,000 for the last.
  EXPECT_EQ(s.totalMs, 310000);
}

// The second run's " IDLE " is trimmed and lowercased before comparison. The "slack" rule would
// match the first run's signals, but the idle check comes before any rule.
TEST(LocalRollup, IdleRunsTakeTheIdleCategoryWhateverTheRules) {
  std::vector<SynthFrame> frames;
  addRun(frames, 0, 5, 60000, "Slack", "general", "", "idle");
  addRun(frames, 300000, 5, 60000, "Code", "x", "", " IDLE ");
  const std::vector<ActivityRule> rules = {{"slack", "Comms", true, RuleSource::user}};
  const SessionSummary s = rollup(frames, 600000, kDefaultCats, rules);
  ASSERT_FALSE(s.segments.empty());
  for (const SessionSegment& seg : s.segments) {
    EXPECT_EQ(seg.category, "Break");
    EXPECT_FALSE(seg.billable);
    EXPECT_FALSE(seg.needsReview);
  }
  // With no categories to name the idle one, the plain name "idle" is used.
  EXPECT_EQ(rollup(frames, 600000, {}).segments.front().category, "idle");
}

// Gaps of exactly 720,000 ms join, and one more millisecond splits. toMs leaves the last frame
// 300,000 ms, and the first frame's dwell is capped at 300,000, so neither run falls under the
// 120,000 ms short-run bound.
TEST(LocalRollup, GapsJoinRunsUpToTwelveMinutes) {
  for (const auto& [gap, segments] :
       std::vector<std::pair<int64_t, std::size_t>>{{720000, 1}, {720001, 2}}) {
    const std::vector<SynthFrame> frames = {frame(0, "Code", "a", "tavro"),
                                            frame(gap, "Code", "a", "tavro")};
    EXPECT_EQ(rollup(frames, gap + 300000).segments.size(), segments) << gap;
  }
}

// The Slack frame lasts 20,000 ms, under the 45,000 ms tiny bound, so it joins the larger
// neighbour: 600,000 ms before it against 300,000 after. The joined run and the lib.rs run then
// share the tavro repo key and merge into one segment of 920,000 ms, with the detail ordered by
// dwell.
TEST(LocalRollup, BriefDetourJoinsTheLargerNeighbourThenRunsMerge) {
  std::vector<SynthFrame> frames;
  addRun(frames, 0, 10, 60000, "Code", "main.rs", "tavro");     // 10 min
  frames.push_back(frame(600000, "Slack", "general"));          // 20 s
  addRun(frames, 620000, 5, 60000, "Code", "lib.rs", "tavro");  // 5 min
  const SessionSummary s = rollup(frames, 920000);
  ASSERT_EQ(s.segments.size(), 1u);
  EXPECT_EQ(s.segments[0].ms, 920000);
  EXPECT_EQ(s.segments[0].category, "Client work");
  EXPECT_TRUE(s.segments[0].needsReview);
  EXPECT_EQ(s.segments[0].title, "main.rs");
  EXPECT_EQ(s.segments[0].detail, "main.rs; lib.rs; general");
}

// Under the youtube rule, YouTube frames resolve to a non-billable kind, while unmatched work
// resolves to another kind.
TEST(LocalRollup, ShortRunsJoinOnlyNeighboursOfTheirKind) {
  const std::vector<ActivityRule> rules = {{"youtube", "Personal", false, RuleSource::user}};
  struct Case {
    std::string name;
    std::vector<SynthFrame> frames;
    int64_t toMs;
    std::size_t segments;
  };
  std::vector<Case> cases;
  {
    // Two non-billable frames (60 s) between two runs of unmatched work: kinds differ.
    Case c{"non-billable between work", {}, 0, 3};
    // The YouTube run lasts 60,000 ms: it is short, but it has two frames and neither neighbour
    // shares its kind, so it stays on its own.
    addRun(c.frames, 0, 5, 60000, "Code", "a.rs", "tavro");
    addRun(c.frames, 300000, 2, 30000, "Firefox", "YouTube");
    addRun(c.frames, 360000, 5, 60000, "Code", "b.rs", "other");
    c.toMs = 660000;
    cases.push_back(c);
  }
  // A same-kind neighbour only absorbs a short run if it lasts under 45,000 ms: 2 x 30,000 =
  // 60,000 stays as its own segment, while 2 x 15,000 = 30,000 joins.
  for (const auto& [detour, segments] :
       std::vector<std::pair<int64_t, std::size_t>>{{30000, 2}, {15000, 1}}) {
    // Unmatched work of 2 x detour after a near run of unmatched work, ending the span.
    Case c{"short work run of " + std::to_string(2 * detour), {}, 0, segments};
    addRun(c.frames, 0, 5, 60000, "Code", "a.rs", "tavro");
    addRun(c.frames, 300000, 2, detour, "Mail", "inbox");
    c.toMs = 300000 + 2 * detour;
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    EXPECT_EQ(rollup(c.frames, c.toMs, kDefaultCats, rules).segments.size(), c.segments) << c.name;
  }
}

// The signals carry no rule word, so the rule text goes on to each frame's screen text, and the
// fifth frame's "INVOICE" matches "invoice" regardless of case.
TEST(LocalRollup, RulesDecideCategoryFromSignalsThenBoundedScreenText) {
  auto withOcr = [](int64_t ts, std::string ocr) {
    SynthFrame f = frame(ts, "Preview", "doc.pdf");
    f.ocr = std::move(ocr);
    return f;
  };
  const std::vector<ActivityRule> rules = {{"invoice", "Admin", false, RuleSource::user}};
  std::vector<SynthFrame> frames;
  for (int k = 0; k < 4; ++k) frames.push_back(withOcr(int64_t{k} * 60000, "nothing here"));
  frames.push_back(withOcr(240000, "the INVOICE total"));
  SessionSummary s = rollup(frames, 300000, kDefaultCats, rules);
  ASSERT_EQ(s.segments.size(), 1u);
  EXPECT_EQ(s.segments[0].category, "Admin");
  EXPECT_FALSE(s.segments[0].billable);
  EXPECT_FALSE(s.segments[0].needsReview);

  // Letter case folds beyond ASCII in signals too ("CAFÉ" holds the rule "café").
  const std::vector<SynthFrame> cafe = {frame(0, "Firefox", "CAF\xC3\x89 menu"),
                                        frame(60000, "Firefox", "CAF\xC3\x89 menu")};
  const std::vector<ActivityRule> cafeRule = {{"caf\xC3\xA9", "Personal", false, RuleSource::user}};
  EXPECT_EQ(rollup(cafe, 120000, kDefaultCats, cafeRule).segments.at(0).category, "Personal");

  // Once the rule text has passed 3,999 characters no later frame's text is read.
  frames[0].ocr = std::string(4000, 'x');
  s = rollup(frames, 300000, kDefaultCats, rules);
  EXPECT_EQ(s.segments[0].category, "Client work");
  EXPECT_TRUE(s.segments[0].needsReview);
}

TEST(LocalRollup, LabelsTitleDetailAndProject) {
  const std::string longLabel =
      "Quarterly planning document for the northern region and its partners  x";
  std::vector<SynthFrame> frames;
  auto add = [&](int64_t ts, std::string description) {
    SynthFrame f = frame(ts, "Docs", "w", "web-app");
    f.description = std::move(description);
    frames.push_back(f);
  };
  // beta and alpha each get 180,000 ms; the sort is stable, so beta, seen first, takes the title.
  // The single long label comes third and is cut to 47 characters plus an ellipsis.
  add(0, "beta");
  add(60000, "alpha");
  add(120000, "beta");
  add(180000, "alpha");
  add(240000, longLabel);
  add(300000, "beta");
  add(360000, "alpha");
  SessionSummary s = rollup(frames, 420000);
  ASSERT_EQ(s.segments.size(), 1u);
  EXPECT_EQ(s.segments[0].title, "beta");
  EXPECT_EQ(s.segments[0].detail,
            "beta; alpha; Quarterly planning document for the northern re\xE2\x80\xA6");
  EXPECT_EQ(s.segments[0].project, "web-app");

  // The project text includes the signals, where app="Docs" matches the keyword "docs", so a
  // matched project wins over the repo.
  const std::vector<ProjDesc> projects = {{"Pelmora", "pelmora, docs"}};
  s = rollup(frames, 420000, kDefaultCats, {}, projects);
  EXPECT_EQ(s.segments[0].project, "Pelmora");

  // The cut drops the spaces it would end on.
  EXPECT_EQ(Synthesizer::trimLabel(std::string(62, 'a') + " \t bbbb", 64),
            std::string(62, 'a') + "\xE2\x80\xA6");
  EXPECT_EQ(Synthesizer::trimLabel("  short \n", 64), "short");
  // 70 characters are cut to 63 plus the ellipsis, which makes 64.
  EXPECT_EQ(Synthesizer::trimLabel(std::string(70, 'a'), 64),
            std::string(63, 'a') + "\xE2\x80\xA6");

  // The title keeps 64 characters, not bytes, where the detail keeps 48.
  const std::string label64 = std::string(63, 't') + "\xC3\xA9";
  for (const auto& [label, title] :
       {std::pair{label64, label64},
        std::pair{label64 + "z", std::string(63, 't') + "\xE2\x80\xA6"}}) {
    SynthFrame f = frame(0, "Docs", "w");
    f.description = label;
    s = rollup({f}, 60000);
    ASSERT_EQ(s.segments.size(), 1u);
    EXPECT_EQ(s.segments[0].title, title);
    EXPECT_EQ(s.segments[0].detail, std::string(47, 't') + "\xE2\x80\xA6");
  }

  // With no signals and no description, the title falls back to "Activity", and since there is no
  // repo there is no project.
  SynthFrame bare;
  bare.ts = 0;
  bare.category = "work";
  s = rollup({bare}, 60000);
  EXPECT_EQ(s.segments[0].title, "Activity");
  EXPECT_FALSE(s.segments[0].project);
}

// Category minutes drop the fraction: 1,530,000 ms is 25.5 minutes and shows as 25m, 59,000 shows
// as 0m, and the 1,589,000 ms total shows as ~26.
TEST(LocalRollup, NarrativeGivesWholeMinutesPerCategory) {
  EXPECT_EQ(Synthesizer::localNarrative({{"Client work", 1530000}, {"Break", 59000}}, 1589000, 40),
            "Local summary of 40 frames over ~26 min: Client work 25m, Break 0m.");
}
