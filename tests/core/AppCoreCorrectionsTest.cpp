// Corrections, labelling questions, segment evidence and recaps on a real database.
#include <gtest/gtest.h>

#include "support/CoreWorld.h"
#include "synthesis/NetworkLog.h"

using namespace tavro;
using namespace tavro::test;

namespace {

// Fixture that gives each test a fresh core from makeCore, plus helpers that build segments,
// insert work blocks straight into the store and list the user's rules. Rows from query come back
// as their columns joined with "|".
class CorrectionsOnACore : public CoreWorld {
 protected:
  void SetUp() override { core = makeCore(); }
  // Releasing the core here means it is destroyed before the fixture's inherited members are torn
  // down.
  void TearDown() override { core.reset(); }

  // The length is end minus start: tenAm to tenAm + 10 * kMinute gives 10 * kMinute, and an equal
  // start and end gives 0, which the zero-length case below relies on.
  SessionSegment segment(int64_t start, int64_t end, std::string category = "Coding") {
    SessionSegment s;
    s.startMs = start;
    s.endMs = end;
    s.ms = end - start;
    s.category = std::move(category);
    return s;
  }
  // Inserts a "Coding" block with no project and returns the id that insertBlock hands back.
  // Locked blocks are the ones a reclassification must leave alone.
  int64_t block(int64_t start, int64_t end, bool locked = false) {
    WorkBlock b;
    b.startMs = start;
    b.endMs = end;
    b.durationMs = end - start;
    b.summary = "b";
    b.category = "Coding";
    b.projectId = std::nullopt;
    b.locked = locked;
    return core->store().blocks().insertBlock(b);
  }
  // Lists only rules whose source is 'user', sorted by match value. Seeded prior rules and learned
  // ones therefore never appear here.
  std::vector<std::string> rules() {
    return query(
        "SELECT match_value, category, billable, source, hits FROM activity_rule "
        "WHERE source='user' ORDER BY match_value");
  }

  std::unique_ptr<AppCore> core;
};

// The segment spans only the Figma minutes. Reclassifying it must write one user rule keyed on
// "figma" and move only the unlocked block inside it to edited/Admin. The locked block and the
// block that starts at the segment's end must stay suggested/Coding.
TEST_F(CorrectionsOnACore, ReclassifyingWritesAUserRuleAndMarksOnlyTheSegmentsUnlockedBlocks) {
  frames(core->store(), tenAm, 10, "Figma", "Logo");
  frames(core->store(), tenAm + 10 * kMinute, 10, "Slack", "#general");
  // Filling synth_cache first lets the empty check after the reclassification show that the
  // reclassification dropped it.
  core->synthesizeCached(dayStart, tenAm + 20 * kMinute);
  ASSERT_FALSE(query("SELECT from_ms FROM synth_cache").empty());
  const int64_t inside = block(tenAm, tenAm + 10 * kMinute);
  const int64_t locked = block(tenAm + 2 * kMinute, tenAm + 5 * kMinute, true);
  // The next segment's block starts where this segment ends: not this segment's.
  const int64_t next = block(tenAm + 10 * kMinute, tenAm + 20 * kMinute);

  EXPECT_TRUE(core->reclassifySegment(segment(tenAm, tenAm + 10 * kMinute), "Admin"));
  // "Admin" is a seeded category that does not bill.
  EXPECT_EQ(rules(), std::vector<std::string>{"figma|Admin|0|user|1"});
  EXPECT_EQ(query("SELECT id, status, category FROM work_block ORDER BY id"),
            (std::vector<std::string>{std::to_string(inside) + "|edited|Admin",
                                      std::to_string(locked) + "|suggested|Coding",
                                      std::to_string(next) + "|suggested|Coding"}));
  EXPECT_TRUE(query("SELECT from_ms FROM synth_cache").empty());

  // Again, to a category that does not exist: the rule bills and counts one more hit.
  EXPECT_TRUE(core->reclassifySegment(segment(tenAm, tenAm + 10 * kMinute), "Invented"));
  // The second call rewrites the same row instead of adding one. The category is replaced,
  // billable becomes 1 for the unknown category and hits goes from 1 to 2.
  EXPECT_EQ(rules(), std::vector<std::string>{"figma|Invented|1|user|2"});
}

// Two segments are refused and write no rule: one whose only frames are Safari on "Start Page",
// and one an hour before tenAm that holds no frames at all.
TEST_F(CorrectionsOnACore, ReclassifyingIsRefusedWithoutASubjectWord) {
  frames(core->store(), tenAm, 3, "Safari", "Start Page");
  EXPECT_FALSE(core->reclassifySegment(segment(tenAm, tenAm + 3 * kMinute), "Coding"));
  EXPECT_FALSE(core->reclassifySegment(segment(tenAm - 60 * kMinute, tenAm - 1), "Coding"));
  EXPECT_TRUE(rules().empty());
  // A segment of no length still reads the frame at its start.
  frames(core->store(), tenAm - 30 * kMinute, 1, "Google Chrome", "Docs");
  EXPECT_TRUE(
      core->reclassifySegment(segment(tenAm - 30 * kMinute, tenAm - 30 * kMinute), "Writing"));
  // The rule is keyed on "google" from the "Google Chrome" frame and bills, as the "Writing"
  // category does here.
  EXPECT_EQ(rules(), std::vector<std::string>{"google|Writing|1|user|1"});
}

TEST_F(CorrectionsOnACore, AnsweringAndDismissingQuestions) {
  Store& store = core->store();
  // The three subjects are seeded with 30, 20 and 10 minutes. After the refresh, figma, the
  // 30-minute one, comes first.
  store.rules().upsertSuggestion("figma", SuggestionKind::app, 30 * kMinute, "Logo", tenAm);
  store.rules().upsertSuggestion("zoom", SuggestionKind::app, 20 * kMinute, "Standup", tenAm);
  store.rules().upsertSuggestion("slack", SuggestionKind::app, 10 * kMinute, "#general", tenAm);
  core->refreshSuggestions();
  // pendingSuggestions is only checked after the main queue's pending work has run.
  main.runPending();
  ASSERT_EQ(core->state().pendingSuggestions.size(), 3u);
  EXPECT_EQ(core->state().pendingSuggestions[0].subject, "figma");
  frames(store, tenAm, 2, "Code", "main.rs");
  // The cache is filled here so that answering can be seen to drop it.
  core->synthesizeCached(dayStart, tenAm + kMinute);

  // Answering with billable true writes figma|Design|1 as a user rule, drops the caches and takes
  // figma off the pending list.
  core->answerSuggestion(core->state().pendingSuggestions[0], "Design", true);
  main.runPending();
  EXPECT_EQ(rules(), std::vector<std::string>{"figma|Design|1|user|1"});
  EXPECT_TRUE(query("SELECT from_ms FROM synth_cache").empty());
  ASSERT_EQ(core->state().pendingSuggestions.size(), 2u);

  core->synthesizeCached(dayStart, tenAm + kMinute);
  // The first pending entry is now zoom, as the final status rows show.
  core->dismissSuggestion(core->state().pendingSuggestions[0]);
  main.runPending();
  EXPECT_EQ(core->state().pendingSuggestions.size(), 1u);
  EXPECT_EQ(rules().size(), 1u);
  EXPECT_FALSE(query("SELECT from_ms FROM synth_cache").empty());  // dismissing keeps caches
  EXPECT_EQ(query("SELECT subject, status FROM activity_suggestion ORDER BY subject"),
            (std::vector<std::string>{"figma|answered", "slack|pending", "zoom|dismissed"}));

  // Forgetting a rule, in any letter case, drops it and the caches.
  core->forgetRule("FIGMA");
  EXPECT_TRUE(rules().empty());
  EXPECT_TRUE(query("SELECT from_ms FROM synth_cache").empty());
}

// The seeded youtube rule has source prior. A user upsert for "YouTube" overrides it, and figma
// has no seeded rule at all. Forgetting both in other letter cases must bring back exactly the
// seeded row and leave nothing for figma.
TEST_F(CorrectionsOnACore, ForgettingACorrectedBuiltInRuleRestoresIt) {
  const auto all = [&] {
    return query(
        "SELECT match_value, category, billable, source FROM activity_rule "
        "WHERE match_value IN ('youtube','figma') ORDER BY match_value");
  };
  const std::vector<std::string> seeded = all();
  ASSERT_EQ(seeded, std::vector<std::string>{"youtube|Personal|0|prior"});
  core->store().rules().upsertActivityRule("YouTube", "Research", true, RuleSource::user, tenAm);
  core->store().rules().upsertActivityRule("figma", "Design", true, RuleSource::user, tenAm);
  core->forgetRule("YOUTUBE");
  core->forgetRule("Figma");
  EXPECT_EQ(all(), seeded);
}

TEST_F(CorrectionsOnACore, EditableRulesAreTheUsersOwnInCodePointOrder) {
  Store& store = core->store();
  store.rules().upsertActivityRule("zoom", "Meetings", false, RuleSource::user, tenAm);
  // A learned rule is listed next to the user's own, and "Xcode" sorts before "zoom" once
  // lower-cased.
  store.rules().upsertActivityRule("Xcode", "Coding", true, RuleSource::learned, tenAm);
  std::vector<std::string> values;
  for (const ActivityRule& r : core->editableRules()) values.push_back(r.matchValue);
  // The store keeps match values lower-cased; the seeded rules are never listed.
  EXPECT_EQ(values, (std::vector<std::string>{"xcode", "zoom"}));
}

class EvidenceAndRecap : public CorrectionsOnACore {};

// The second Code frame differs from the first only in letter case, so it is not listed. The first
// frame's OCR is kept as is. The email address in the Slack OCR comes back as "[redacted]".
TEST_F(EvidenceAndRecap, EvidenceListsTheFirstFrameOfEachWindowAndWhoDecided) {
  Store& store = core->store();
  frame(store, tenAm, "Code", "main.rs", "", "fn main() {}");
  frame(store, tenAm + kMinute, "Code", "MAIN.RS", "", "later");
  frame(store, tenAm + 2 * kMinute, "Slack", "#general", "", "hello ann@example.com");
  SessionSegment seg = segment(tenAm, tenAm + 3 * kMinute);
  const SegmentEvidence e = core->segmentEvidence(seg, tenAm + 3 * kMinute, "test/summary");
  EXPECT_EQ(e.decider, "AI");
  EXPECT_FALSE(e.review);
  ASSERT_EQ(e.frames.size(), 2u);
  EXPECT_EQ(e.frames[0], (EvidenceFrame{tenAm, UIFormat::clock(tenAm), "main.rs", "fn main() {}"}));
  EXPECT_EQ(e.frames[1].window, "#general");
  EXPECT_EQ(e.frames[1].ocr, "hello [redacted]");

  store.rules().upsertActivityRule("slack", "Coding", true, RuleSource::user, tenAm);
  // With a user rule for slack and the model given as "local", the decider reads "you".
  EXPECT_EQ(core->segmentEvidence(seg, tenAm + 3 * kMinute, "local").decider, "you");
  seg.category = "Comms";
  seg.needsReview = true;
  // A segment marked for review reads "measured" as its decider and sets review.
  const SegmentEvidence review = core->segmentEvidence(seg, tenAm, "test/summary");
  EXPECT_EQ(review.decider, "measured");
  EXPECT_TRUE(review.review);
  // An end not after the start still reads the first millisecond.
  EXPECT_EQ(review.frames.size(), 1u);
}

TEST_F(EvidenceAndRecap, RecapThroughTheModelAndWhyItFailed) {
  // With no frames in the range the recap is empty and carries no error. The empty bodies list
  // shows that no request was sent.
  EXPECT_EQ(core->generateRecap(dayStart, tenAm).recap, Recap{});
  EXPECT_FALSE(core->generateRecap(dayStart, tenAm).error);
  EXPECT_TRUE(chat.bodies().empty());

  frames(core->store(), tenAm - 10 * kMinute, 3, "Code", "main.rs");
  // The reply's em dash comes back in the done item as a plain hyphen.
  recapAnswer =
      testsupport::chatReply(R"({"done":["Fixed the export — and shipped."],"next":"Tests"})");
  const RecapResult ok = core->generateRecap(dayStart, tenAm);
  EXPECT_EQ(ok.recap.done, std::vector<std::string>{"Fixed the export - and shipped."});
  EXPECT_EQ(ok.recap.next, "Tests");
  EXPECT_FALSE(ok.error);

  // A 429 status gives the rate-limit message, and a reply that is not JSON gives the unreadable
  // one.
  failStatus = 429;
  EXPECT_EQ(core->generateRecap(dayStart, tenAm).error,
            "the AI provider is rate-limiting. Try again in a moment.");
  failStatus = 0;
  recapAnswer = testsupport::chatReply("Nothing to say.");
  EXPECT_EQ(core->generateRecap(dayStart, tenAm).error, "the AI returned an unreadable response.");
  core->setOffline(true);
  // In offline mode the error is returned without a request: the body count taken before the call
  // is unchanged after it.
  const std::size_t sent = chat.bodies().size();
  EXPECT_EQ(core->generateRecap(dayStart, tenAm).error, "offline mode is on.");
  EXPECT_EQ(chat.bodies().size(), sent);
}

}  // namespace
