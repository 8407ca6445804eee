// Attribution of recorded time into work blocks, on a real database with the model on a
// loopback endpoint.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/CoreWorld.h"

using namespace tavro;
using namespace tavro::test;

namespace {

class AttributionRuns : public CoreWorld {
 protected:
  void SetUp() override {
    core = makeCore();
    Store& store = core->store();
    const int64_t client = store.catalog().createClient("Acme", std::nullopt, "EUR");
    api = store.catalog().createProject({.clientId = client,
                                         .name = "Pelmora",
                                         .description = "Billing backend",
                                         .billable = true,
                                         .currency = "EUR",
                                         .hints = Hints{{}, {}, {}, {"pelmora-api"}}});
    site = store.catalog().createProject(
        {.clientId = client, .name = "Acme site", .billable = true, .currency = "EUR"});
    const int64_t old = store.catalog().createProject({.clientId = client,
                                                       .name = "Old",
                                                       .description = "Gone",
                                                       .billable = true,
                                                       .currency = "EUR"});
    store.catalog().archiveProject(old);
  }
  void TearDown() override { core.reset(); }

  // (project id or 0, start, end, duration, status) of every block, by start.
  std::vector<std::string> blocks() {
    return query("SELECT IFNULL(project_id, 0), start_ms - " + std::to_string(dayStart) +
                 ", end_ms - " + std::to_string(dayStart) +
                 ", duration_ms, status, evidence_json FROM work_block ORDER BY start_ms, id");
  }
  int64_t at(int hour, int minute = 0) { return dayStart + (hour * 60 + minute) * kMinute; }
  std::string row(int64_t project, int64_t start, int64_t end, int64_t duration,
                  const std::string& status, const std::string& evidence) {
    return std::to_string(project) + "|" + std::to_string(start - dayStart) + "|" +
           std::to_string(end - dayStart) + "|" + std::to_string(duration) + "|" + status + "|" +
           evidence;
  }

  std::unique_ptr<AppCore> core;
  int64_t api = 0;
  int64_t site = 0;
};

TEST_F(AttributionRuns, HintsFirstThenOneModelRequestForTheRest) {
  Store& store = core->store();
  frames(store, at(9), 20, "Code", "billing.rs - pelmora-api", "pelmora-api");
  frames(store, at(9, 20), 10, "Firefox", "Landing page draft");
  frames(store, at(9, 30), 10, "Slack", "#random");
  summaryAnswer = summaryReply("Work.", {{0, 19, "Client work", "Billing"},
                                         {20, 29, "Internal", "Landing page"},
                                         {30, 39, "Comms", "Chat"}});
  attributionAnswer =
      testsupport::chatReply("Sure, here it is:\n1: " + std::to_string(site) +
                             " (Acme site)\n2: none\n2: 9999\n5: " + std::to_string(api));

  const AttributionResult result =
      core->runAttributionSync(dayStart, at(10), std::string("  finish the landing page\n"));
  EXPECT_EQ(result, (AttributionResult{3, false}));

  const auto requests = chat.bodiesFor(AttributionPrompt::kSystem);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["max_tokens"], 512);
  EXPECT_EQ(requests[0]["model"], "test/attribution");
  EXPECT_FALSE(requests[0].contains("response_format"));
  EXPECT_EQ(requests[0]["messages"][1]["content"],
            "Projects:\n" + std::to_string(site) + ": Acme site - \n" + std::to_string(api) +
                ": Pelmora - Billing backend\n\nActivities:\n1: Landing page draft\n2: #random"
                "\n\nToday's intent:   finish the landing page\n");

  // One block per segment, with the segment's times and duration.
  const SessionSummary summary = core->synthesizeCached(dayStart, at(10));
  ASSERT_EQ(summary.segments.size(), 3u);
  const auto& seg = summary.segments;
  EXPECT_EQ(blocks(), (std::vector<std::string>{
                          row(api, seg[0].startMs, seg[0].endMs, seg[0].ms, "suggested",
                              R"(["repo:pelmora-api","synthesis:test/summary"])"),
                          row(site, seg[1].startMs, seg[1].endMs, seg[1].ms, "suggested",
                              R"(["llm","synthesis:test/summary"])"),
                          row(0, seg[2].startMs, seg[2].endMs, seg[2].ms, "suggested",
                              R"(["synthesis:test/summary"])"),
                      }));
  EXPECT_EQ(query("SELECT summary, category, confidence FROM work_block ORDER BY start_ms"),
            (std::vector<std::string>{"Billing|Client work|0.97", "Landing page|Internal|0.6",
                                      "Chat|Comms|0.0"}));
}

TEST_F(AttributionRuns, AnotherRunInProgressWritesNothing) {
  frames(core->store(), at(9), 10, "Code", "main.rs");
  summaryAnswer = summaryReply("Work.", {{0, 9, "Client work", "Work"}});
  HeldAnswer held;
  chat.setAnswer(held.answer([&] { return summaryAnswer; }));
  AttributionResult first;
  std::thread running([&] { first = core->runAttributionSync(dayStart, at(10), std::nullopt); });
  held.arrived();
  EXPECT_EQ(core->runAttributionSync(dayStart, at(10), std::nullopt), (AttributionResult{0, true}));
  held.release();
  running.join();
  EXPECT_EQ(first, (AttributionResult{1, false}));
  EXPECT_EQ(blocks().size(), 1u);
}

// Kept blocks cover their time: a new suggestion takes only what they leave, so the
// project totals never hold the same minutes twice.
TEST_F(AttributionRuns, BlocksTheUserKeptAreNeverCountedTwice) {
  Store& store = core->store();
  frames(store, at(9), 60, "Code", "billing.rs - pelmora-api", "pelmora-api");
  summaryAnswer = summaryReply("Work.", {{0, 59, "Client work", "Billing"}});
  ASSERT_EQ(core->runAttributionSync(dayStart, at(10), std::nullopt).written, 1);
  const SessionSummary summary = core->synthesizeCached(dayStart, at(10));
  ASSERT_EQ(summary.segments.size(), 1u);
  ASSERT_EQ(summary.segments[0].startMs, at(9));
  ASSERT_EQ(summary.segments[0].endMs, at(10));
  ASSERT_EQ(summary.segments[0].ms, 60 * kMinute);

  // The user shortens the block to the first half hour (edited); a block of a status this
  // version does not know covers 09:40-09:45; a manual one runs from last night to 09:01.
  RawSqlite raw(dataDir + "/tavro-raw.sqlite");
  raw.exec("UPDATE work_block SET status='edited', end_ms=" + std::to_string(at(9, 30)) +
           ", duration_ms=" + std::to_string(30 * kMinute));
  raw.exec("INSERT INTO work_block (start_ms,end_ms,duration_ms,summary,status,source) VALUES (" +
           std::to_string(at(9, 40)) + "," + std::to_string(at(9, 45)) + "," +
           std::to_string(5 * kMinute) + ",'call','future-status','cascade'),(" +
           std::to_string(dayStart - 60 * kMinute) + "," + std::to_string(at(9, 1)) +
           ",0,'manual','suggested','manual')");

  EXPECT_EQ(core->runAttributionSync(dayStart, at(10), std::nullopt).written, 2);
  EXPECT_EQ(query("SELECT start_ms - " + std::to_string(dayStart) + ", end_ms - " +
                  std::to_string(dayStart) + ", duration_ms, project_id = " + std::to_string(api) +
                  " FROM work_block WHERE status='suggested' AND source='cascade' "
                  "ORDER BY start_ms"),
            (std::vector<std::string>{
                std::to_string(at(9, 30) - dayStart) + "|" + std::to_string(at(9, 40) - dayStart) +
                    "|" + std::to_string(10 * kMinute) + "|1",
                std::to_string(at(9, 45) - dayStart) + "|" + std::to_string(at(10) - dayStart) +
                    "|" + std::to_string(15 * kMinute) + "|1"}));
  const auto totals = store.catalog().projectTotals();
  ASSERT_EQ(totals.size(), 1u);
  EXPECT_EQ(totals[0].ms, 55 * kMinute);

  // Covered all through: nothing new, and the count says so.
  raw.exec(
      "UPDATE work_block SET status='confirmed' WHERE status='suggested' AND "
      "source='cascade'");
  raw.exec("UPDATE work_block SET end_ms=" + std::to_string(at(10)) +
           " WHERE status='future-status'");
  EXPECT_EQ(core->runAttributionSync(dayStart, at(10), std::nullopt).written, 0);
  EXPECT_EQ(store.catalog().projectTotals().at(0).ms, 55 * kMinute);
}

TEST_F(AttributionRuns, NoSegmentsLeaveTheBlocksAlone) {
  RawSqlite(dataDir + "/tavro-raw.sqlite")
      .exec("INSERT INTO work_block (start_ms,end_ms,duration_ms,summary,status,source) VALUES (" +
            std::to_string(at(9)) + "," + std::to_string(at(10)) + ",3600000,'x','suggested'," +
            "'cascade')");
  EXPECT_EQ(core->runAttributionSync(dayStart, at(11), std::nullopt),
            (AttributionResult{0, false}));
  EXPECT_EQ(blocks().size(), 1u);
  EXPECT_TRUE(chat.bodiesFor(AttributionPrompt::kSystem).empty());
}

class PostStop : public AttributionRuns {};

// A recording across midnight: both days are attributed, each from its own midnight.
TEST_F(PostStop, EveryRecordedDayFromItsOwnMidnight) {
  Store& store = core->store();
  const int64_t nextDay = UIFormat::startOfDayMs(dayStart + 26 * (60 * kMinute));
  clock->set(nextDay - 60 * kMinute);
  core->startRecording();
  frames(store, nextDay - 60 * kMinute, 60, "Code", "main.rs - pelmora-api", "pelmora-api");
  frames(store, nextDay, 30, "Code", "main.rs - pelmora-api", "pelmora-api");
  summaryAnswer = summaryReply("Work.", {{0, 59, "Client work", "Work"}});
  clock->set(nextDay + 30 * kMinute);
  core->stopRecording();
  settle(*core);
  const auto days =
      query("SELECT start_ms >= " + std::to_string(nextDay) + " FROM work_block ORDER BY start_ms");
  EXPECT_EQ(days, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(query("SELECT value FROM setting WHERE key='unattributed_since'"),
            std::vector<std::string>{""});
}

// The end of a recording is still being read when it stops: its blocks wait for it.
TEST_F(PostStop, WaitsForTheRecordingsFramesToBeEstimated) {
  Store& store = core->store();
  core->startRecording();
  frames(store, tenAm, 10, "Code", "main.rs - pelmora-api", "pelmora-api");
  const int64_t late = store.frames().insertScreenshot(tenAm + 10 * kMinute, "late.png",
                                                       "app=\"Code\"", std::nullopt);
  summaryAnswer = summaryReply("Work.", {{0, 10, "Client work", "Work"}});
  clock->set(tenAm + 11 * kMinute);
  core->stopRecording();
  ASSERT_TRUE(sleeper->awaitWaiting(2000));
  EXPECT_TRUE(blocks().empty());
  store.frames().markFrameEstimated(late, std::string("work"), std::string("main.rs"),
                                    std::string(""), tenAm + 11 * kMinute);
  ASSERT_TRUE(sleeper->release(2000));
  core->drainBackgroundWork();
  const auto rows = query("SELECT end_ms - " + std::to_string(tenAm) + " FROM work_block");
  EXPECT_EQ(rows, std::vector<std::string>{std::to_string(11 * kMinute)});
}

// A recording started while the last one's days were being attributed keeps its own mark,
// so a crash during it still leaves its days to the next launch.
TEST_F(PostStop, ARecordingStartedMeanwhileKeepsItsMark) {
  Store& store = core->store();
  core->startRecording();
  frames(store, tenAm, 10, "Code", "main.rs - pelmora-api", "pelmora-api");
  const int64_t late = store.frames().insertScreenshot(tenAm + 10 * kMinute, "late.png",
                                                       "app=\"Code\"", std::nullopt);
  summaryAnswer = summaryReply("Work.", {{0, 10, "Client work", "Work"}});
  clock->set(tenAm + 11 * kMinute);
  core->stopRecording();
  ASSERT_TRUE(sleeper->awaitWaiting(2000));
  clock->set(tenAm + 20 * kMinute);
  core->startRecording();
  store.frames().markFrameEstimated(late, std::string("work"), std::string("main.rs"),
                                    std::string(""), tenAm + 11 * kMinute);
  ASSERT_TRUE(sleeper->release(2000));
  settle(*core);
  EXPECT_EQ(blocks().size(), 1u);
  EXPECT_EQ(query("SELECT value FROM setting WHERE key='unattributed_since'"),
            std::vector<std::string>{std::to_string(tenAm + 20 * kMinute)});
}

// The mark of the days left to attribute goes only once their blocks are written: a stop
// whose clock reads before the recording's start, blocks the database refuses, or segments
// that could not be read (another program held the database while they were, and let go
// before the mark was written), leave it for the catch-up at the next launch, which writes
// them.
TEST_F(PostStop, TheMarkStaysUntilTheDaysBlocksAreWritten) {
  struct Case {
    const char* fault;
    int64_t stopAt;
    std::string refusal;
    bool heldWhileRead = false;
  };
  const Case cases[] = {
      {"clock set back", tenAm - 30 * kMinute, ""},
      {"blocks refused", tenAm + 11 * kMinute,
       "CREATE TRIGGER refuse BEFORE INSERT ON work_block BEGIN SELECT RAISE(ABORT, 'x'); END"},
      {"segments unread", tenAm + 11 * kMinute, "", true},
  };
  frames(core->store(), tenAm, 10, "Code", "main.rs - pelmora-api", "pelmora-api");
  summaryAnswer = summaryReply("Work.", {{0, 9, "Client work", "Work"}});
  const auto mark = [&] {
    return query("SELECT value FROM setting WHERE key='unattributed_since'");
  };
  RawSqlite raw(dataDir + "/tavro-raw.sqlite");
  // The core launched for the catch-up runs its loops beside the test's statements.
  raw.exec("PRAGMA busy_timeout=10000");
  for (const Case& c : cases) {
    raw.exec("DELETE FROM work_block");
    clock->set(tenAm);
    core->startRecording();
    // The start's mark is written before anything the case does to the database.
    core->drainBackgroundWork();
    if (!c.refusal.empty()) raw.exec(c.refusal);
    clock->set(c.stopAt);
    if (c.heldWhileRead) {
      raw.exec("BEGIN EXCLUSIVE");
      core->stopRecording();
      core->drainBackgroundWork();
      raw.exec("COMMIT");
    } else {
      core->stopRecording();
    }
    settle(*core);
    EXPECT_TRUE(blocks().empty()) << c.fault;
    EXPECT_EQ(mark(), std::vector<std::string>{std::to_string(tenAm)}) << c.fault;
    if (!c.refusal.empty()) raw.exec("DROP TRIGGER refuse");

    core.reset();
    clock->set(tenAm + 60 * kMinute);
    core = makeCore(true);
    settle(*core);
    EXPECT_EQ(blocks().size(), 1u) << c.fault;
    EXPECT_EQ(mark(), std::vector<std::string>{""}) << c.fault;
  }
}

// A recording that ended without a stop (a crash, a logout) is attributed at the next launch.
TEST_F(PostStop, ARecordingEndedWithoutAStopIsCaughtUpAtLaunch) {
  frames(core->store(), tenAm, 10, "Code", "main.rs - pelmora-api", "pelmora-api");
  core->startRecording();
  core->drainBackgroundWork();
  EXPECT_EQ(query("SELECT value FROM setting WHERE key='unattributed_since'"),
            std::vector<std::string>{std::to_string(tenAm)});
  core.reset();  // gone without a stop

  summaryAnswer = summaryReply("Work.", {{0, 9, "Client work", "Work"}});
  clock->set(tenAm + 60 * kMinute);
  core = makeCore(true);
  settle(*core);
  EXPECT_EQ(blocks().size(), 1u);
  EXPECT_EQ(query("SELECT value FROM setting WHERE key='unattributed_since'"),
            std::vector<std::string>{""});
}

}  // namespace
