// Cached synthesis and the live loops of a real core on a real database, with the model on
// a loopback endpoint.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/CoreWorld.h"

using namespace tavro;
using namespace tavro::test;

namespace {

class CachedSynthesis : public CoreWorld {};

// The thread a test runs the core's main thread on, and how often the store was entered
// there (the store's access watch takes a plain function).
std::atomic<std::thread::id> mainThreadOfTest;
std::atomic<int> storeEntriesOnMain{0};
void countStoreEntryOnMain() {
  if (std::this_thread::get_id() == mainThreadOfTest.load()) ++storeEntriesOnMain;
}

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
  main.runPending();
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
  main.runPending();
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

// A change of rules or projects and the drop of the summaries it makes stale are one
// transaction: when any part of it is refused (the drop itself included), the change
// reports failure and leaves every table as it was, so the summary still served matches
// what the database holds.
TEST_F(CachedSynthesis, AChangeThatDoesNotHoldLeavesNothingBehind) {
  auto core = makeCore();
  Store& store = core->store();
  frames(store, tenAm - 30 * kMinute, 10, "Figma", "Logo");
  store.rules().upsertActivityRule("slack", "Comms", false, RuleSource::user, tenAm);
  store.rules().upsertSuggestion("figma", SuggestionKind::app, 10 * kMinute, "Logo", tenAm);
  core->refreshSuggestions();
  main.runPending();
  ASSERT_EQ(core->state().pendingSuggestions.size(), 1u);
  const Suggestion question = core->state().pendingSuggestions[0];
  const int64_t client = core->createClient({.name = "Acme", .currency = "EUR"});
  Project project{.clientId = client, .name = "Site", .currency = "EUR"};
  project.hints.keywords = {"logo"};
  project.id = core->createProject(project);
  WorkBlock block;
  block.startMs = tenAm - 30 * kMinute;
  block.endMs = tenAm - 20 * kMinute;
  block.durationMs = 10 * kMinute;
  block.summary = "Logo";
  block.category = "Design";
  ASSERT_GT(store.blocks().insertBlock(block), 0);
  summaryAnswer = summaryReply("Before.", {{0, 9, "Design", "Logo"}});
  ASSERT_EQ(core->synthesizeCached(dayStart, tenAm).narrative, "Before.");

  SessionSegment segment;
  segment.startMs = tenAm - 30 * kMinute;
  segment.endMs = tenAm - 20 * kMinute;
  segment.category = "Design";
  Project renamed = project;
  renamed.name = "Landing site";
  renamed.hints.keywords = {"logo", "landing"};
  const std::string refuseDrop = "BEFORE DELETE ON synth_cache";
  struct Case {
    std::string change;
    std::string refusal;
    std::function<bool()> run;
  };
  const std::vector<Case> cases = {
      {"reclassify", refuseDrop, [&] { return core->reclassifySegment(segment, "Admin"); }},
      {"reclassify", "BEFORE UPDATE ON work_block",
       [&] { return core->reclassifySegment(segment, "Admin"); }},
      {"answer", refuseDrop, [&] { return core->answerSuggestion(question, "Admin", false); }},
      {"answer", "BEFORE UPDATE ON activity_suggestion",
       [&] { return core->answerSuggestion(question, "Admin", false); }},
      {"forget", refuseDrop, [&] { return core->forgetRule("slack"); }},
      {"updateProject", refuseDrop, [&] { return core->updateProject(renamed); }},
      {"updateProject", "BEFORE UPDATE OF hints_json ON project",
       [&] { return core->updateProject(renamed); }},
      {"updateProjectHints", refuseDrop,
       [&] { return core->updateProjectHints(*project.id, renamed.hints); }},
      {"archiveProject", refuseDrop, [&] { return core->archiveProject(*project.id); }},
      {"archiveClient", refuseDrop, [&] { return core->archiveClient(client); }},
  };
  const auto tables = [&] {
    std::vector<std::string> out;
    for (const char* sql :
         {"SELECT match_value, category, billable, source, hits FROM activity_rule",
          "SELECT id, category, status, billable FROM work_block",
          "SELECT subject, status FROM activity_suggestion", "SELECT name, archived FROM client",
          "SELECT name, archived, hints_json FROM project",
          "SELECT from_ms, frame_count FROM synth_cache"}) {
      for (std::string& row : query(sql)) out.push_back(std::move(row));
    }
    return out;
  };
  RawSqlite db(dataDir + "/tavro-raw.sqlite");
  for (const Case& c : cases) {
    const auto before = tables();
    db.exec("CREATE TRIGGER refuse " + c.refusal + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(c.run()) << c.change << " " << c.refusal;
    db.exec("DROP TRIGGER refuse");
    EXPECT_EQ(tables(), before) << c.change << " " << c.refusal;
  }
  core->refreshSuggestions();
  ASSERT_EQ(core->state().pendingSuggestions.size(), 1u);
  EXPECT_EQ(core->state().pendingSuggestions[0].id, question.id);
  EXPECT_EQ(core->synthesizeCached(dayStart, tenAm).narrative, "Before.");
  EXPECT_EQ(chat.bodies().size(), 1u);

  // Let through, the answer holds and the next summary is made with it.
  EXPECT_TRUE(core->answerSuggestion(question, "Admin", false));
  EXPECT_TRUE(query("SELECT from_ms FROM synth_cache").empty());
  summaryAnswer = summaryReply("After.", {{0, 9, "Admin", "Logo"}});
  EXPECT_EQ(core->synthesizeCached(dayStart, tenAm).narrative, "After.");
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
  // Not recording: the loops do not even tick.
  EXPECT_FALSE(sleeper->awaitWaiting(5000, std::chrono::milliseconds(100)));
  EXPECT_FALSE(sleeper->awaitWaiting(15000, std::chrono::milliseconds(1)));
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

// A tick computed before the user answers a question is not shown after the answer: the
// recomputation the answer starts is the first summary with it, and the only one.
TEST_F(LiveLoops, ASummaryComputedBeforeARuleChangeIsNotPublishedAfterIt) {
  frames(core->store(), tenAm - 20 * kMinute, 12, "Figma", "Logo");
  core->store().rules().upsertSuggestion("figma", SuggestionKind::app, 12 * kMinute, "Logo", tenAm);
  std::vector<std::string> published;
  core->setListener([&](StateField field) {
    if (field != StateField::liveSummary) return;
    for (const SessionSegment& seg : core->state().liveSummary->segments) {
      if (seg.title == "Logo") published.push_back(seg.category);
    }
  });
  core->startRecording();
  core->refreshSuggestions();
  main.runPending();
  ASSERT_EQ(core->state().pendingSuggestions.size(), 1u);
  ASSERT_TRUE(sleeper->pass(5000));  // computed with no rule for figma, not yet shown
  ASSERT_TRUE(core->answerSuggestion(core->state().pendingSuggestions[0], "Admin", false));
  core->drainBackgroundWork();
  main.runPending();
  EXPECT_EQ(published, std::vector<std::string>{"Admin"});
}

// The same for the narrative: one the model wrote while a rule changed is not shown, and
// the next tick asks again with the rule.
TEST_F(LiveLoops, ANarrativeComputedBeforeARuleChangeIsNotPublishedAfterIt) {
  HeldAnswer held;
  chat.setAnswer(held.answer([] {
    return summaryReply("Before the rule.", {{0, 2, "Coding", "Work"}});
  }));
  core->startRecording();
  ASSERT_TRUE(sleeper->release(15000));
  held.arrived();
  ASSERT_TRUE(core->forgetRule("slack"));
  held.release();
  ASSERT_TRUE(sleeper->awaitWaiting(15000));
  main.runPending();
  EXPECT_FALSE(core->state().liveNarrative);

  chat.setAnswer([](const nlohmann::json&) -> std::pair<int, std::string> {
    return {200, summaryReply("After the rule.", {{0, 2, "Coding", "Work"}})};
  });
  ASSERT_TRUE(sleeper->pass(15000));
  main.runPending();
  ASSERT_TRUE(core->state().liveNarrative);
  EXPECT_EQ(core->state().liveNarrative->text, "After the rule.");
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

// While another program holds the database every read of a tick fails: the Record page
// keeps the summary and narrative it shows instead of an empty day.
TEST_F(LiveLoops, WhileAnotherProgramHoldsTheDatabaseTheShownSummaryAndNarrativeStay) {
  summaryAnswer = summaryReply("You coded.", {{0, 2, "Coding", "Work"}});
  core->startRecording();
  ASSERT_TRUE(sleeper->pass(5000));
  ASSERT_TRUE(sleeper->pass(15000));
  main.runPending();
  ASSERT_TRUE(core->state().liveSummary);
  ASSERT_EQ(core->state().liveSummary->segments.size(), 1u);
  ASSERT_TRUE(core->state().liveNarrative);
  std::vector<StateField> changes;
  core->setListener([&](StateField field) { changes.push_back(field); });
  {
    RawSqlite holder(dataDir + "/tavro-raw.sqlite");
    holder.exec("BEGIN EXCLUSIVE");
    ASSERT_TRUE(sleeper->pass(5000));
    // Past the narrative's spacing: its tick runs, and reads nothing.
    clock->advance(3 * kMinute);
    ASSERT_TRUE(sleeper->pass(15000));
    main.runPending();
    holder.exec("COMMIT");
  }
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(core->state().liveSummary->segments.size(), 1u);
  EXPECT_EQ(core->state().liveNarrative->text, "You coded.");
}

TEST_F(LiveLoops, NarrativeComputedBeforeAStopIsNotPublishedAfterIt) {
  summaryAnswer = summaryReply("You coded.", {{0, 2, "Coding", "Work"}});
  core->startRecording();
  ASSERT_TRUE(sleeper->pass(15000));
  core->stopRecording();
  main.runPending();
  EXPECT_FALSE(core->state().liveNarrative);
}

// Once started, the core never waits on the database on its main thread, where a database
// held by another program would freeze the window: the main operations hand their writes
// to a thread of the core, and what the loops and the attribution post back to the main
// thread was read before.
TEST_F(LiveLoops, TheMainThreadNeverEntersTheStore) {
  core->store().rules().upsertSuggestion("code", SuggestionKind::app, 12 * kMinute, "x", tenAm);
  mainThreadOfTest = std::this_thread::get_id();
  storeEntriesOnMain = 0;
  core->store().watchAccess(countStoreEntryOnMain);

  core->setAppearance(AppearancePreference::dark);
  core->setDiagnosticsConsent(true);
  core->startRecording();
  ASSERT_TRUE(sleeper->pass(5000));
  core->recomputeLiveNow();
  settle(*core);
  ASSERT_TRUE(core->state().liveSummary);
  EXPECT_EQ(core->state().pendingSuggestions.size(), 1u);
  clock->set(tenAm + 5 * kMinute);
  core->stopRecording();
  settle(*core);
  EXPECT_EQ(storeEntriesOnMain.load(), 0);

  // All of it reached the database all the same.
  core->store().watchAccess(nullptr);
  EXPECT_EQ(core->store().settings().setting("appearance"), "dark");
  EXPECT_EQ(core->store().settings().setting("diagnostics_consent"), "1");
  EXPECT_EQ(core->store().settings().setting("unattributed_since"), "");
}

}  // namespace
