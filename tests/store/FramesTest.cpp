#include <gtest/gtest.h>
#include <ctime>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/Schema.h"
#include "store/Store.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"
#include "text/SignalFields.h"

using namespace tavro;

namespace {

std::vector<int64_t> tsOf(const std::vector<SynthFrame>& frames) {
  std::vector<int64_t> out;
  for (const auto& f : frames) out.push_back(f.ts);
  return out;
}

// Sets TZ for one test and puts the old zone back afterwards.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
  }
  ~ZoneGuard() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

}  // namespace

// A caller that keeps what the database could not take yet needs to know why a write
// failed: each fault is made real on the connection, and the observer hears every outcome.
TEST(Frames, AFailedWriteSaysWhyAndTheObserverHearsEveryOutcome) {
  tavro::test::TempDir dir;
  const std::string path = dir.file("tavro-raw.sqlite");
  auto db = Database::openFile(path, std::chrono::milliseconds(50));
  db->withoutTransaction([](DbConnection& c) { Schema::migrate(c); });
  std::vector<WriteFailure> heard;
  const WriteObserver observer = [&](WriteFailure failure) { heard.push_back(failure); };
  FrameStore frames(StoreAccess(*db, &observer));
  tavro::test::RawSqlite other(path);
  const auto pragma = [&](const std::string& sql) {
    db->withoutTransaction([&](DbConnection& c) { c.execute(sql); });
  };
  struct Fault {
    const char* name;
    std::function<void()> make;
    std::function<void()> undo;
    WriteFailure failure;
  };
  const std::vector<Fault> faults = {
      {"another connection holds the file", [&] { other.exec("BEGIN EXCLUSIVE"); },
       [&] { other.exec("COMMIT"); }, WriteFailure::busy},
      // The file may not grow by a page: SQLite's own "database or disk is full".
      {"no room to grow", [&] { pragma("PRAGMA max_page_count = 1"); },
       [&] { pragma("PRAGMA max_page_count = 1000000"); }, WriteFailure::diskFull},
      {"a connection that takes no writes", [&] { pragma("PRAGMA query_only = 1"); },
       [&] { pragma("PRAGMA query_only = 0"); }, WriteFailure::readOnly},
      {"the row itself refused",
       [&] {
         other.exec(
             "CREATE TRIGGER refuse BEFORE INSERT ON raw_capture BEGIN SELECT RAISE(ABORT, 'no'); "
             "END");
       },
       [&] { other.exec("DROP TRIGGER refuse"); }, WriteFailure::refused},
  };
  // Long enough to need pages of its own.
  const RawCapture look("Editor", std::string(std::size_t{64} * 1024, 'x'), 1000);
  for (const Fault& f : faults) {
    f.make();
    heard.clear();
    const WriteOutcome<int64_t> failed = frames.tryInsertCapture(look);
    EXPECT_EQ(failed.value, 0) << f.name;
    EXPECT_EQ(failed.failure, f.failure) << f.name;
    f.undo();
    const WriteOutcome<int64_t> written = frames.tryInsertCapture(look);
    EXPECT_GT(written.value, 0) << f.name;
    EXPECT_EQ(written.failure, WriteFailure::none) << f.name;
    EXPECT_EQ(heard, (std::vector<WriteFailure>{f.failure, WriteFailure::none})) << f.name;
  }
  EXPECT_EQ(other.one("SELECT COUNT(*) FROM raw_capture"), "4");
}

TEST(Frames, LifeCycleFromWaitingToEstimatedOrGivenUp) {
  auto store = Store::inMemory();
  const int64_t a =
      store->frames().insertScreenshot(1000, "/s/1000.png", "app=\"A\"", std::nullopt);
  const int64_t b =
      store->frames().insertScreenshot(2000, "/s/2000.png", "app=\"B\"", std::string("ctx"));
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);

  // Oldest waiting first; failed reads leave it waiting.
  auto next = store->frames().nextPendingScreenshot();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->id, a);
  EXPECT_EQ(next->path, "/s/1000.png");
  EXPECT_EQ(store->frames().bumpFrameAttempts(a), 1);
  EXPECT_EQ(store->frames().bumpFrameAttempts(a), 2);
  EXPECT_EQ(store->frames().bumpFrameAttempts(a), 3);
  EXPECT_EQ(store->frames().bumpFrameAttempts(99), 0);
  EXPECT_EQ(store->frames().pendingFramesInRange(0, 3000), 2);
  EXPECT_TRUE(store->frames().framesForSynthesis(0, 3000).empty());
  EXPECT_EQ(store->frames().estimatedSpan(0, 3000), (FrameStore::EstimatedSpan{0, 0}));

  // Given up: estimated without a category.
  store->frames().markFrameEstimated(a, std::nullopt, std::nullopt, std::nullopt, 5000);
  store->frames().markFrameEstimated(b, std::string("work"), std::nullopt, std::string("text"),
                                     5001);
  EXPECT_FALSE(store->frames().nextPendingScreenshot());
  EXPECT_EQ(store->frames().pendingFramesInRange(0, 3000), 0);

  auto frames = store->frames().framesForSynthesis(0, 3000);
  ASSERT_EQ(frames.size(), 1u);
  // What a stored summary is checked against counts exactly these frames.
  EXPECT_EQ(store->frames().estimatedSpan(0, 3000), (FrameStore::EstimatedSpan{1, 2000}));
  EXPECT_EQ(frames[0].ts, 2000);
  EXPECT_EQ(frames[0].category, "work");
  EXPECT_EQ(frames[0].description, "");
  EXPECT_EQ(frames[0].ocr, "text");
  EXPECT_EQ(frames[0].content, "ctx");
  EXPECT_EQ(store->frames().overviewRows(0, 3000).size(), 1u);
  EXPECT_EQ(store->frames().evidenceFrames(0, 3000, 300).size(), 1u);

  auto listed = store->frames().framesInRange(0, 3000);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_FALSE(listed[0].category);
  EXPECT_FALSE(listed[0].description);
  EXPECT_EQ(listed[1].category, "work");
}

TEST(Frames, SpansAreHalfOpenAtBothEdges) {
  auto store = Store::inMemory();
  for (int64_t ts : {999, 1000, 1999, 2000}) {
    const int64_t id = store->frames().insertScreenshot(ts, "/p", "", std::nullopt);
    if (ts != 1999) store->frames().markFrameEstimated(id, std::string("work"), {}, {}, 1);
    store->frames().insertCapture(RawCapture("App", std::nullopt, ts));
  }
  EXPECT_EQ(tsOf(store->frames().framesForSynthesis(1000, 2000)), (std::vector<int64_t>{1000}));
  EXPECT_EQ(store->frames().estimatedSpan(1000, 2000), (FrameStore::EstimatedSpan{1, 1000}));
  EXPECT_EQ(tsOf(store->frames().evidenceFrames(1000, 2000, 300)), (std::vector<int64_t>{1000}));
  EXPECT_EQ(store->frames().overviewRows(1000, 2000).size(), 1u);
  EXPECT_EQ(store->frames().framesInRange(1000, 2000).size(), 2u);
  EXPECT_EQ(store->frames().pendingFramesInRange(1000, 2000), 1);
  EXPECT_EQ(store->frames().pendingFramesInRange(1999, 1999), 0);
  EXPECT_TRUE(store->frames().framesForSynthesis(1000, 1000).empty());
  EXPECT_EQ(store->frames().capturesCountSince(1000), 3);
  EXPECT_EQ(store->frames().capturesCountSince(2001), 0);
}

TEST(Frames, RecentCapturesNewestFirstWithRowIdTieBreak) {
  auto store = Store::inMemory();
  store->frames().insertCapture(RawCapture("A", std::string("t"), 5, std::string("repo")));
  store->frames().insertCapture(RawCapture("B", std::nullopt, 5));
  store->frames().insertCapture(RawCapture("C", std::nullopt, 1));
  auto recent = store->frames().recentCaptures(2);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0], RawCapture("B", std::nullopt, 5));
  EXPECT_EQ(recent[1], RawCapture("A", std::string("t"), 5, std::string("repo")));
}

// Thinning keeps at most the limit and spreads evenly over the whole span, so the
// latest frames of a long span are never cut off.
TEST(Frames, EvidenceIsThinnedEvenlyOverTheWholeSpan) {
  struct Case {
    int count;
    size_t expectedSize;
    int64_t step;
  };
  for (const Case& c :
       std::vector<Case>{{250, 250, 1}, {450, 225, 2}, {700, 234, 3}, {900, 300, 3}}) {
    auto store = Store::inMemory();
    for (int i = 0; i < c.count; ++i) {
      const int64_t id =
          store->frames().insertScreenshot(int64_t{i} * 1000, "/p", "", std::nullopt);
      store->frames().markFrameEstimated(id, std::string("work"), {}, {}, 1);
    }
    const auto ts = tsOf(store->frames().evidenceFrames(0, 10'000'000, 300));
    ASSERT_EQ(ts.size(), c.expectedSize) << c.count;
    for (size_t i = 0; i < ts.size(); ++i)
      ASSERT_EQ(ts[i], static_cast<int64_t>(i) * c.step * 1000);
    // The span's end is represented: the last kept frame is within one step of the end.
    EXPECT_GE(ts.back(), (c.count - c.step) * 1000) << c.count;
    EXPECT_TRUE(store->frames().evidenceFrames(0, 10'000'000, 0).empty());
    EXPECT_TRUE(store->frames().evidenceFrames(0, 10'000'000, -1).empty());
  }
}

TEST(Frames, OverviewDayIsTheLocalDateInTheZoneInForceAtTheQuery) {
  auto store = Store::inMemory();
  // 2024-03-10 23:59:59.999 and the next millisecond in New York (EDT starts that night).
  const int64_t lastMs = 1710129599999;  // 2024-03-11 03:59:59.999 UTC
  for (int64_t ts : {lastMs, lastMs + 1}) {
    const int64_t id = store->frames().insertScreenshot(ts, "/p", "app=\"A\"", std::nullopt);
    store->frames().markFrameEstimated(id, std::string("idle"), {}, {}, 1);
  }
  {
    ZoneGuard zone("America/New_York");
    auto rows = store->frames().overviewRows(0, lastMs + 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].day, "2024-03-10");
    EXPECT_EQ(rows[1].day, "2024-03-11");
    EXPECT_EQ(rows[0].category, "idle");
    EXPECT_EQ(rows[0].signals, "app=\"A\"");
  }
  {
    ZoneGuard zone("UTC");
    auto rows = store->frames().overviewRows(0, lastMs + 10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].day, "2024-03-11");
  }
}

TEST(Frames, FailedAccessYieldsEmptyResultsAndZero) {
  tavro::test::TempDir dir;
  const std::string path = dir.file("tavro-raw.sqlite");
  Store store(path);
  tavro::test::RawSqlite raw(path);
  raw.exec("DROP TABLE screenshot");
  EXPECT_EQ(store.frames().insertScreenshot(1, "/p", "", std::nullopt), 0);
  EXPECT_FALSE(store.frames().nextPendingScreenshot());
  EXPECT_EQ(store.frames().bumpFrameAttempts(1), 0);
  EXPECT_TRUE(store.frames().framesForSynthesis(0, 10).empty());
  EXPECT_FALSE(store.frames().estimatedSpan(0, 10));
  EXPECT_EQ(store.frames().pendingFramesInRange(0, 10), 0);
}

TEST(Frames, OverviewDaysAgreeWithSqliteLocalDatesInAwkwardZones) {
  // Days with a repeated midnight, a skipped date, offsets of 30 and 45 minutes, and a
  // 30-minute daylight-saving shift. Frames every 7 min 13 s across each such day.
  struct Case {
    const char* zone;
    int64_t aroundMs;
  } cases[] = {
      {"America/Havana", 1730606400000},       // 2024-11-03, midnight happens twice
      {"Pacific/Apia", 1325152800000},         // 2011-12-30 does not exist there
      {"Asia/Kathmandu", 1718000000000},       // +05:45
      {"Australia/Lord_Howe", 1712412000000},  // 30-minute shift, 2024-04-07
      {"America/St_Johns", 1710054000000},     // -03:30, DST start 2024-03-10
  };
  for (const auto& c : cases) {
    auto store = Store::inMemory();
    std::vector<int64_t> stamps;
    for (int64_t ts = c.aroundMs - 36 * 3600000LL; ts < c.aroundMs + 36 * 3600000LL; ts += 433000) {
      stamps.push_back(ts);
      const int64_t id = store->frames().insertScreenshot(ts, "/p", "", std::nullopt);
      store->frames().markFrameEstimated(id, std::string("work"), {}, {}, 1);
    }
    ZoneGuard zone(c.zone);
    const auto rows = store->frames().overviewRows(INT64_MIN, INT64_MAX);
    ASSERT_EQ(rows.size(), stamps.size()) << c.zone;
    tavro::test::RawSqlite sqlite(":memory:");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].day, sqlite.one("SELECT date(" + std::to_string(stamps[i]) +
                                        "/1000,'unixepoch','localtime')"))
          << c.zone << " at " << stamps[i];
    }
  }
}

namespace {

// A frame as the statistics read it: time, category, app and repo ("∅" when absent).
std::string seen(int64_t ts, std::string_view category, std::string_view signals) {
  const auto field = [&](std::string_view key) {
    const auto v = SignalFields::view(signals, key);
    return v ? std::string(*v) : std::string("\u2205");
  };
  return std::to_string(ts) + "|" + std::string(category) + "|" + field("app") + "|" +
         field("repo");
}

std::vector<std::string> overviewSeen(Store& store) {
  std::vector<std::string> out;
  for (const auto& r : store.frames().overviewRows(INT64_MIN, INT64_MAX)) {
    out.push_back(seen(r.ts, r.category, r.signals));
  }
  return out;
}

// The same read straight from the frames, in the order the statistics have always had.
std::vector<std::string> framesSeen(tavro::test::RawSqlite& raw) {
  std::vector<std::string> out;
  for (const auto& line :
       raw.query("SELECT ts || '|' || category || '|' || signals FROM screenshot WHERE "
                 "estimated_at IS NOT NULL AND category IS NOT NULL "
                 "ORDER BY ts, category, signals, estimated_at, id")) {
    const auto first = line.find('|');
    const auto second = line.find('|', first + 1);
    out.push_back(seen(std::stoll(line.substr(0, first)),
                       line.substr(first + 1, second - first - 1), line.substr(second + 1)));
  }
  return out;
}

}  // namespace

// The statistics read a packed copy of the frames; whatever changes the frames, the app or
// another program, the statistics read what the frames now hold.
TEST(Frames, OverviewFollowsEveryChangeToTheFrames) {
  tavro::test::TempDir dir;
  const std::string path = dir.file("tavro-raw.sqlite");
  auto store = std::make_unique<Store>(path);
  const int64_t hour = 3'600'000;
  // Awkward signals: a title that tries to forge the repo, an empty repo, no app, an
  // unterminated field, an app named like a key; and frames on both sides of time zero and
  // sharing a time.
  const std::pair<int64_t, const char*> frames[] = {
      {-1, R"(app="Code" window="a.cpp" repo="api" idle="1s")"},
      {0, R"(app="Term" window="x repo="evil"" repo="ledger" idle="2s")"},
      {5 * hour + 7, R"(app="Mail" window="Inbox" repo="" idle="0s")"},
      {5 * hour + 7, R"(window="no app" repo="api")"},
      {5 * hour + 9, R"(app="repo" window="w" repo="unterminated)"},
      {9 * hour, ""},
  };
  for (const auto& [ts, signals] : frames) {
    const int64_t id = store->frames().insertScreenshot(ts, "/p", signals, std::nullopt);
    store->frames().markFrameEstimated(id, std::string(ts % 2 == 0 ? "work" : "idle"), {}, {}, 1);
  }
  store->frames().insertScreenshot(6 * hour, "/p", R"(app="Waiting")", std::nullopt);
  tavro::test::RawSqlite raw(path);
  raw.exec("PRAGMA busy_timeout=5000");
  ASSERT_EQ(overviewSeen(*store), framesSeen(raw));
  ASSERT_EQ(overviewSeen(*store).size(), 6u);

  const char* const otherWriters[] = {
      "UPDATE screenshot SET category='idle' WHERE ts=0",
      R"(UPDATE screenshot SET signals='app="Figma" repo="web"' WHERE ts=-1)",
      "DELETE FROM screenshot WHERE ts=9*3600000",
      "UPDATE screenshot SET ts=ts+2*3600000 WHERE ts=5*3600000+9",
      "UPDATE screenshot SET estimated_at=NULL WHERE signals LIKE '%Inbox%'",
      "UPDATE screenshot SET category='work', estimated_at=5 WHERE signals LIKE '%Waiting%'",
      // One statement over two lines.
      ("INSERT INTO screenshot (ts, path, signals, category, estimated_at) VALUES "
       R"((3*3600000, '/q', 'app="Slack"', 'work', 1))"),
      "UPDATE screenshot SET category=NULL WHERE ts=0",
  };
  for (const char* sql : otherWriters) {
    raw.exec(sql);
    EXPECT_EQ(overviewSeen(*store), framesSeen(raw)) << sql;
  }

  // A file written before the packed copy existed gets it on its next open.
  store.reset();
  raw.exec(
      "DROP TRIGGER overview_frame_added; DROP TRIGGER overview_frame_changed; "
      "DROP TRIGGER overview_frame_removed; DROP TABLE overview_hour; DROP TABLE overview_name; "
      "DROP TABLE overview_stale");
  store = std::make_unique<Store>(path);
  EXPECT_EQ(overviewSeen(*store), framesSeen(raw));
  EXPECT_EQ(overviewSeen(*store).size(), 5u);
}
