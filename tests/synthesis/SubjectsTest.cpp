/*
 * Checks three static Synthesizer helpers on hand-built minute frames. detectSubjects finds
 * recurring things that no rule covers, applyUserRuleOverrides recategorises segments from user
 * rules, and segmentReps picks one representative frame per segment. minutesOf builds consecutive
 * one-minute frames through frame(), and concat joins such runs into one timeline. segment makes a
 * billable, needs-review segment titled "t" whose ms equals its span.
 */
#include <gtest/gtest.h>

#include "synthesis/FrameBuilder.h"
#include "synthesis/SynthesizerHelpers.h"
#include "synthesis/SynthesizerSubjects.h"

using namespace tavro;
using namespace tavro::testing;

namespace {

std::vector<SynthFrame> minutesOf(int64_t start, int minutes, const std::string& app,
                                  const std::string& window, const std::string& repo = "",
                                  const std::string& category = "work") {
  std::vector<SynthFrame> out;
  for (int k = 0; k < minutes; ++k)
    out.push_back(frame(start + k * kMin, app, window, repo, category));
  return out;
}

std::vector<SynthFrame> concat(std::vector<std::vector<SynthFrame>> parts) {
  std::vector<SynthFrame> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

SessionSegment segment(int64_t startMs, int64_t endMs, std::string category) {
  SessionSegment s;
  s.startMs = startMs;
  s.endMs = endMs;
  // ms is derived from the span, so category totals computed from these segments follow their
  // times.
  s.ms = endMs - startMs;
  s.category = std::move(category);
  s.billable = true;
  s.needsReview = true;
  s.title = "t";
  return s;
}

}  // namespace

TEST(Subjects, RecurringUncoveredThingsBecomeSubjects) {
  const auto frames = concat({
      minutesOf(0, 12, "Code", "main.rs - Tavro", "Tavro"),
      minutesOf(12 * kMin, 15, "iTerm2", "zsh"),
      minutesOf(27 * kMin, 15, "Visual Studio Code", "x"),
      minutesOf(42 * kMin, 15, "Slack", "", "", "idle"),
      minutesOf(57 * kMin, 11, "Google Chrome", "github.com/acme - Pull requests"),
      minutesOf(68 * kMin, 11, "Google Chrome", "Inbox"),
      minutesOf(79 * kMin, 11, "Figma", ""),
      minutesOf(90 * kMin, 11, "Firefox", "youtube.com - cats"),
      minutesOf(101 * kMin, 9, "Notes", "n"),
  });
  const std::vector<ActivityRule> rules = {{"youtube", "Personal", false, RuleSource::prior}};
  // Notes, at 9 minutes, is under the 10-minute last argument and does not appear. The list is
  // compared in order: the 12-minute repo first, then the two 11-minute subjects.
  const auto subjects = Synthesizer::detectSubjects(frames, 110 * kMin, rules, 10 * kMin);
  const std::vector<Subject> expected = {
      {"tavro", "repo", 12 * kMin, "main.rs - Tavro"},
      {"figma", "app", 11 * kMin, "figma"},
      {"github", "domain", 11 * kMin, "github.com/acme - Pull requests"},
  };
  EXPECT_EQ(subjects, expected);

  // Once rules cover github and figma instead, those drop out and the youtube run, no longer
  // covered by the prior rule, appears.
  const std::vector<ActivityRule> covering = {{"github", "Client work", true, RuleSource::user},
                                              {"figma", "Design", true, RuleSource::learned}};
  const auto fewer = Synthesizer::detectSubjects(frames, 110 * kMin, covering, 10 * kMin);
  ASSERT_EQ(fewer.size(), 2u);
  EXPECT_EQ(fewer[0].subject, "tavro");
  EXPECT_EQ(fewer[1].subject, "youtube");
  // Empty frames give no subjects.
  EXPECT_TRUE(Synthesizer::detectSubjects({}, 0, rules, 0).empty());
}

TEST(Subjects, UserRulesOverrideModelCategories) {
  SessionSummary s;
  s.toMs = 20 * kMin;
  s.narrative = "You worked.";
  s.segments = {segment(0, 5 * kMin, "Client work"), segment(5 * kMin, 10 * kMin, "Client work"),
                segment(10 * kMin, 20 * kMin, "Internal")};
  s.categories = Synthesizer::categoryTotals(s.segments);
  auto frames = concat({minutesOf(0, 5, "Firefox", "YouTube - music"),
                        minutesOf(5 * kMin, 5, "Preview", "doc.pdf"),
                        minutesOf(10 * kMin, 10, "Code", "x", "tavro")});
  // Frame 7 falls in the Preview run (minutes 5 to 9), so its screen text lands in segment 1.
  frames[7].ocr = "Invoice 42";

  // Neither prior rules nor a source read from the text "User" act as user rules here, so the
  // summary comes back equal.
  const std::vector<ActivityRule> notUser = {{"youtube", "Personal", false, RuleSource::prior},
                                             {"invoice", "Admin", false, ruleSourceFromDB("User")}};
  EXPECT_EQ(Synthesizer::applyUserRuleOverrides(s, frames, notUser), s);

  const std::vector<ActivityRule> rules = {{"youtube", "Personal", false, RuleSource::user},
                                           {"invoice", "Admin", false, RuleSource::user}};
  // Segment 0 takes the user rule's category and its billable flag, drops review and keeps its
  // title. Segment 1 matches through screen text, and segment 2 matches nothing and stays
  // unchanged.
  const SessionSummary o = Synthesizer::applyUserRuleOverrides(s, frames, rules);
  ASSERT_EQ(o.segments.size(), 3u);
  EXPECT_EQ(o.segments[0].category, "Personal");
  EXPECT_FALSE(o.segments[0].billable);
  EXPECT_FALSE(o.segments[0].needsReview);
  EXPECT_EQ(o.segments[0].title, "t");
  EXPECT_EQ(o.segments[1].category, "Admin");
  EXPECT_EQ(o.segments[2], s.segments[2]);
  // Totals are recomputed from the overridden segments, in the order shown.
  const std::vector<CategoryTotal> totals = {
      {"Internal", 10 * kMin}, {"Admin", 5 * kMin}, {"Personal", 5 * kMin}};
  EXPECT_EQ(o.categories, totals);
  EXPECT_EQ(o.narrative, s.narrative);

  // Screen text after the first 4,000 characters is not read.
  frames[5].ocr = std::string(4001, 'x');
  // Frame 5 is the first frame of segment 1, so its 4,001 characters alone pass the limit and
  // frame 7's invoice text is never reached.
  EXPECT_EQ(Synthesizer::applyUserRuleOverrides(s, frames, rules).segments[1].category,
            "Client work");
}

TEST(Subjects, OutOfOrderSegmentsKeepTheirOwnFramesForOverrides) {
  SessionSummary s;
  s.toMs = 10 * kMin;
  // A reply out of time order: the later stretch first.
  s.segments = {segment(5 * kMin, 10 * kMin, "Client work"), segment(0, 5 * kMin, "Client work")};
  const auto frames =
      concat({minutesOf(0, 5, "Code", "x", "tavro"), minutesOf(5 * kMin, 5, "Firefox", "YouTube")});
  const std::vector<ActivityRule> rules = {{"youtube", "Personal", false, RuleSource::user}};
  const SessionSummary o = Synthesizer::applyUserRuleOverrides(s, frames, rules);
  // Bounded by the next segment's start, the first would hold no frame and keep its category.
  EXPECT_EQ(o.segments[0].category, "Personal");
}

TEST(Subjects, RepresentativeIsTheLongestFrameOfTheSegment) {
  // Frames start at minutes 0, 3, 8, 13 and 18. Dwell runs to the next frame, or to the third
  // segmentReps argument for the last frame.
  std::vector<SynthFrame> frames = {
      frame(0, "Code", "a.rs", "tavro"), frame(3 * kMin, "Slack", "general"),
      frame(8 * kMin, "Mail", "inbox"), frame(13 * kMin, "Docs", "plan"),
      frame(18 * kMin, "Code", "", "")};
  SessionSummary s;
  s.segments = {segment(0, 13 * kMin, "w"), segment(13 * kMin, 18 * kMin, "w"),
                segment(18 * kMin, 18 * kMin, "w"), segment(30 * kMin, 40 * kMin, "w")};
  // The last segment starts after every frame and has none, so its app comes back empty.
  const auto reps = Synthesizer::segmentReps(s, frames, 20 * kMin);
  const std::vector<SegmentRep> expected = {
      {"Slack", "general", std::nullopt},  // 5 min beats 3 min and ties go to the earlier
      {"Docs", "plan", std::nullopt},
      // A segment whose capped dwell ends at its start falls back to the frames up to the
      // next segment; an empty window or repo field reads as absent.
      {"Code", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  EXPECT_EQ(reps, expected);
  // A summary with no segments gives no representatives.
  EXPECT_TRUE(Synthesizer::segmentReps({}, frames, 0).empty());
}
