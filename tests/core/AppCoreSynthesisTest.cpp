// Cached synthesis and the live loops of a real core on a real database, with the model on
// a loopback endpoint.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/CoreWorld.h"

using namespace tavro;
using namespace tavro::test;

namespace {

class CachedSynthesis : public CoreWorld {};

TEST_F(CachedSynthesis, AnswersFromMemoryThenTheTableUntilAFrameIsEstimated) {
  {
    auto core = makeCore();
    frames(core->store(), tenAm - 30 * kMinute, 3, "Code", "main.rs", "api");
    summaryAnswer = summaryReply("You coded.", {{0, 2, "Coding", "API work"}});

    const SessionSummary first = core->synthesizeCached(dayStart, tenAm);
    EXPECT_EQ(first.narrative, "You coded.");
    EXPECT_EQ(first.model, "test/summary");
    // A later end, the same frames: the first result, its end included, without a request.
    EXPECT_EQ(core->synthesizeCached(dayStart, tenAm + 5 * kMinute), first);
    EXPECT_EQ(chat.bodies().size(), 1u);
    EXPECT_EQ(query("SELECT frame_count, newest_ts = " + std::to_string(tenAm - 28 * kMinute) +
                    " FROM synth_cache WHERE from_ms = " + std::to_string(dayStart)),
              std::vector<std::string>{"3|1"});
  }
  // After a restart the table answers.
  auto core = makeCore();
  EXPECT_EQ(core->synthesizeCached(dayStart, tenAm).narrative, "You coded.");
  EXPECT_EQ(chat.bodies().size(), 1u);
  // One more estimated frame: the model is asked again.
  frame(core->store(), tenAm - kMinute, "Code", "main.rs", "api");
  summaryAnswer = summaryReply("You coded more.", {{0, 3, "Coding", "API work"}});
  EXPECT_EQ(core->synthesizeCached(dayStart, tenAm).narrative, "You coded more.");
  EXPECT_EQ(chat.bodies().size(), 2u);
}

TEST_F(CachedSynthesis, ADegradedResultIsKeptInMemoryOnly) {
  auto core = makeCore();
  frames(core->store(), tenAm - 30 * kMinute, 3, "Code", "main.rs");
  failStatus = 500;
  const SessionSummary s = core->synthesizeCached(dayStart, tenAm);
  EXPECT_TRUE(s.degraded);
  EXPECT_EQ(s.model, "local");
  EXPECT_EQ(chat.bodies().size(), 2u);  // the strict attempt, then the plain one
  EXPECT_TRUE(query("SELECT from_ms FROM synth_cache").empty());
  // The same frames: from memory, no further request.
  failStatus = 0;
  EXPECT_EQ(core->synthesizeCached(dayStart, tenAm), s);
  EXPECT_EQ(chat.bodies().size(), 2u);
}

TEST_F(CachedSynthesis, WithoutKeyOrIdentifierNoModelIsAsked) {
  {
    auto seed = makeCore();
    seed->store().settings().setSetting("device_id", "not an identifier");
  }
  auto core = makeCore();
  frames(core->store(), tenAm - 30 * kMinute, 3, "Code", "main.rs");
  const SessionSummary s = core->synthesizeCached(dayStart, tenAm);
  EXPECT_EQ(s.model, "local");
  EXPECT_FALSE(s.degraded);
  EXPECT_TRUE(chat.bodies().empty());
}

// A rule the user teaches while a summary is being computed must not be undone by that
// summary landing in the caches afterwards.
TEST_F(CachedSynthesis, AnInvalidationDuringARunningSynthesisKeepsItsResultOutOfTheCaches) {
  auto core = makeCore();
  frames(core->store(), tenAm - 30 * kMinute, 3, "Code", "main.rs");
  HeldAnswer held;
  chat.setAnswer(held.answer([] {
    return summaryReply("Before the rule.", {{0, 2, "Coding", "Work"}});
  }));
  SessionSummary running;
  std::thread worker([&] { running = core->synthesizeCached(dayStart, tenAm); });
  held.arrived();
  core->forgetRule("slack");  // any rule change invalidates
  held.release();
  worker.join();
  EXPECT_EQ(running.narrative, "Before the rule.");  // the caller still gets its result
  EXPECT_TRUE(query("SELECT from_ms FROM synth_cache").empty());

  chat.setAnswer([](const nlohmann::json&) -> std::pair<int, std::string> {
    return {200, summaryReply("After the rule.", {{0, 2, "Coding", "Work"}})};
  });
  EXPECT_EQ(core->synthesizeCached(dayStart, tenAm).narrative, "After the rule.");
}

TEST_F(CachedSynthesis, RecurringSubjectsBecomeQuestionsOnce) {
  auto core = makeCore();
  frames(core->store(), tenAm - 60 * kMinute, 12, "Figma", "Logo draft");
  frames(core->store(), tenAm - 40 * kMinute, 12, "Zoom", "Standup");
  summaryAnswer = summaryReply("Design and a call.", {{0, 23, "Design", "Logo"}});
  core->synthesizeCached(dayStart, tenAm);
  core->refreshSuggestions();
  std::vector<std::string> subjects;
  for (const Suggestion& s : core->state().pendingSuggestions) subjects.push_back(s.subject);
  ASSERT_EQ(subjects.size(), 2u);
  EXPECT_NE(std::find(subjects.begin(), subjects.end(), "figma"), subjects.end());

  // An answered question stays answered, a dismissed one dismissed, when the subjects come
  // round again.
  const Suggestion figma = core->state().pendingSuggestions[subjects[0] == "figma" ? 0 : 1];
  const Suggestion zoom = core->state().pendingSuggestions[subjects[0] == "figma" ? 1 : 0];
  core->answerSuggestion(figma, "Design", true);
  core->dismissSuggestion(zoom);
  frames(core->store(), tenAm - 10 * kMinute, 3, "Figma", "Logo draft");
  core->synthesizeCached(dayStart, tenAm);
  core->refreshSuggestions();
  EXPECT_TRUE(core->state().pendingSuggestions.empty());
  EXPECT_EQ(query("SELECT subject, status FROM activity_suggestion ORDER BY subject"),
            (std::vector<std::string>{"figma|answered", "zoom|dismissed"}));
}

TEST_F(CachedSynthesis, ProjectNamesComeOutCanonicalWhileTheCacheKeepsThemAsComputed) {
  auto core = makeCore();
  frames(core->store(), tenAm - 30 * kMinute, 3, "Code", "main.rs");
  core->store().catalog().setProjectAlias("pelmora api", "Pelmora", tenAm);
  summaryAnswer = summaryReply("Work.", {{0, 2, "Coding", "Work", "PELMORA API"}});
  EXPECT_EQ(core->synthesizeCached(dayStart, tenAm).segments.at(0).project, "Pelmora");
  const auto cached = query("SELECT summary_json FROM synth_cache");
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_NE(cached[0].find("PELMORA API"), std::string::npos);
}

class LiveLoops : public CoreWorld {
 protected:
  // The two live loops of a core that records: 5 s and 15 s waits.
  void SetUp() override {
    core = makeCore(true);
    frames(core->store(), tenAm - 30 * kMinute, 3, "Code", "main.rs");
  }
  void TearDown() override { core.reset(); }

  std::unique_ptr<AppCore> core;
};

TEST_F(LiveLoops, SummaryEveryTickWhileRecordingAndNothingAfterAStop) {
  // Not recording: a tick publishes nothing.
  ASSERT_TRUE(sleeper->pass(5000));
  main.runPending();
  EXPECT_FALSE(core->state().liveSummary);

  core->startRecording();
  ASSERT_TRUE(sleeper->pass(5000));
  main.runPending();
  ASSERT_TRUE(core->state().liveSummary);
  EXPECT_EQ(core->state().liveSummary->model, "local");
  EXPECT_EQ(core->state().liveSummary->fromMs, dayStart);
  EXPECT_EQ(core->state().liveSummary->segments.size(), 1u);

  // A tick computed while recording, delivered after the main thread saw the stop.
  frame(core->store(), tenAm - kMinute, "Slack", "#general");
  ASSERT_TRUE(sleeper->pass(5000));
  core->stopRecording();
  main.runPending();
  EXPECT_EQ(core->state().liveSummary->segments.size(), 1u);
}

TEST_F(LiveLoops, NarrativeOnTheFirstTickThenNotForThreeMinutes) {
  summaryAnswer = summaryReply("You coded.", {{0, 2, "Coding", "Work"}});
  core->startRecording();
  ASSERT_TRUE(sleeper->pass(15000));
  main.runPending();
  ASSERT_TRUE(core->state().liveNarrative);
  EXPECT_EQ(*core->state().liveNarrative, (LiveNarrative{"You coded.", tenAm, "test/summary"}));
  EXPECT_EQ(core->liveNarrativeFor(dayStart), core->state().liveNarrative);
  // Tomorrow's page does not show today's narrative.
  EXPECT_FALSE(core->liveNarrativeFor(dayStart + 25 * (60 * kMinute)));

  const auto requests = [&] { return chat.bodies().size(); };
  const std::size_t before = requests();
  frame(core->store(), tenAm + kMinute, "Code", "main.rs");
  summaryAnswer = summaryReply("You coded more.", {{0, 3, "Coding", "Work"}});
  clock->set(tenAm + 179'999);
  ASSERT_TRUE(sleeper->pass(15000));
  EXPECT_EQ(requests(), before);
  clock->set(tenAm + 180'000);
  ASSERT_TRUE(sleeper->pass(15000));
  main.runPending();
  EXPECT_EQ(requests(), before + 1);
  EXPECT_EQ(core->state().liveNarrative->text, "You coded more.");
  EXPECT_EQ(core->state().liveNarrative->atMs, tenAm + 180'000);
}

// A recording that starts before anything of the day is estimated: the first tick
// publishes the empty summary, which no model wrote, and the model is asked about the
// day's first frames only once the spacing after that publication has passed.
TEST_F(LiveLoops, TheEmptySummaryIsPublishedAndStartsTheSpacing) {
  const int64_t nextDay = UIFormat::startOfDayMs(dayStart + 26 * (60 * kMinute));
  const int64_t start = nextDay + 9 * (60 * kMinute);
  clock->set(start);
  core->startRecording();
  ASSERT_TRUE(sleeper->pass(15000));
  main.runPending();
  EXPECT_EQ(core->state().liveNarrative,
            (LiveNarrative{"No described activity in this range yet.", start, ""}));
  EXPECT_TRUE(chat.bodies().empty());

  frame(core->store(), start + kMinute, "Code", "main.rs");
  summaryAnswer = summaryReply("You coded.", {{0, 0, "Coding", "Work"}});
  for (int64_t at = start + 15'000; at < start + 180'000; at += 15'000) {
    clock->set(at);
    ASSERT_TRUE(sleeper->pass(15000));
  }
  EXPECT_TRUE(chat.bodies().empty());
  clock->set(start + 180'000);
  ASSERT_TRUE(sleeper->pass(15000));
  main.runPending();
  EXPECT_EQ(chat.bodies().size(), 1u);
  EXPECT_EQ(core->state().liveNarrative,
            (LiveNarrative{"You coded.", start + 180'000, "test/summary"}));
}

TEST_F(LiveLoops, DegradedLocalOrEmptyNarrativesAreNeverPublished) {
  core->startRecording();
  failStatus = 500;
  ASSERT_TRUE(sleeper->pass(15000));
  main.runPending();
  EXPECT_FALSE(core->state().liveNarrative);
  // A failed forced tick is retried on the next one.
  failStatus = 0;
  summaryAnswer = summaryReply("", {{0, 3, "Coding", "Work"}});
  frame(core->store(), tenAm - kMinute, "Code", "main.rs");
  ASSERT_TRUE(sleeper->pass(15000));
  main.runPending();
  EXPECT_FALSE(core->state().liveNarrative);
  EXPECT_EQ(chat.bodies().size(), 3u);
}

TEST_F(LiveLoops, NarrativeComputedBeforeAStopIsNotPublishedAfterIt) {
  summaryAnswer = summaryReply("You coded.", {{0, 2, "Coding", "Work"}});
  core->startRecording();
  ASSERT_TRUE(sleeper->pass(15000));
  core->stopRecording();
  main.runPending();
  EXPECT_FALSE(core->state().liveNarrative);
}

}  // namespace
