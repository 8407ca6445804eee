#include "core/CaptureLoop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>

#include "support/FakeCapture.h"
#include "support/FakeClock.h"
#include "support/FakeSleeper.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

using namespace tavro;
using namespace tavro::test;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kStart = 1'700'000'000'000;

// One capture loop over a real database file and a real screenshots folder, with the
// clock, the window and the screen in the test's hands. Passes are run one by one and the
// clock is moved by each wait, so a timeline of minutes runs at once.
class CaptureLoopTest : public ::testing::Test {
 protected:
  CaptureLoopTest() { fs::create_directory(shots); }

  std::shared_ptr<CaptureLoop> makeLoop(std::size_t maxHeldRows = 1000,
                                        std::shared_ptr<EventCount> framesStored = nullptr) {
    store->setWriteObserver([h = health](WriteFailure f) { h->noteDatabaseWrite(f); });
    return std::make_shared<CaptureLoop>(
        CaptureLoopParts{rec, collector, screen, nullptr, store, shots, clock,
                         [this](int64_t ts) { storedSecs.push_back((ts - kStart) / 1000); }, health,
                         maxHeldRows, std::move(framesStored)});
  }

  // Runs looks until the clock reaches `untilMs` after the start; `before` may change the
  // scene at each look's time (seconds since the start).
  void runUntil(int64_t untilSecs, const std::function<void(int64_t)>& before = {}) {
    while (clock->nowMs() < kStart + untilSecs * 1000) {
      const int64_t at = (clock->nowMs() - kStart) / 1000;
      if (before) before(at);
      const int looksBefore = collector->looks;
      const auto wait = loop->pass();
      if (collector->looks > looksBefore) lookSecs.push_back(at);
      clock->advance(wait.count());
    }
  }

  std::vector<int64_t> secondsOf(const std::string& table, const std::string& order = "ts, id") {
    std::vector<int64_t> out;
    std::string sql = "SELECT ts FROM ";
    sql += table;
    sql += " ORDER BY ";
    sql += order;
    for (const auto& ts : raw.query(sql)) {
      out.push_back((std::stoll(ts) - kStart) / 1000);
    }
    return out;
  }
  std::vector<std::string> pngFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(shots)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  // No input since the start: idle and key-idle grow with the clock.
  void untouched(int64_t at) {
    collector->idle = static_cast<double>(at);
    collector->keyIdle = static_cast<double>(at);
  }

  TempDir dir;
  std::string dbPath = dir.file("tavro-raw.sqlite");
  std::string shots = dir.file("screenshots");
  // Another program's hold is met quickly: the tests' clock does not move meanwhile.
  std::shared_ptr<Store> store = std::make_shared<Store>(dbPath, std::chrono::milliseconds(20));
  RawSqlite raw{dbPath};
  std::shared_ptr<AtomicBool> rec = std::make_shared<AtomicBool>(true);
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kStart);
  std::shared_ptr<FakeWindowCollector> collector = [] {
    auto c = std::make_shared<FakeWindowCollector>();
    c->show("Editor", "notes.txt");
    return c;
  }();
  std::shared_ptr<FakeScreenCapturer> screen = std::make_shared<FakeScreenCapturer>();
  std::shared_ptr<SaveHealth> health = std::make_shared<SaveHealth>();
  // Seconds after the start of the observations the loop reported stored.
  std::vector<int64_t> storedSecs;
  std::shared_ptr<CaptureLoop> loop = makeLoop();
  std::vector<int64_t> lookSecs;
};

// Another window at every look, so every look stores an observation and a frame.
void switchWindows(FakeWindowCollector& collector, int64_t at) {
  collector.idle = 1.0;
  collector.show("Browser", "Tab " + std::to_string(at));
}

TEST_F(CaptureLoopTest, StillWindowWithoutInputBacksOffAndRefreshesItsFrameAfterTwoMinutes) {
  runUntil(230, [&](int64_t at) { untouched(at); });

  EXPECT_EQ(lookSecs, (std::vector<int64_t>{0, 5, 10, 15, 45, 75, 80, 85, 90, 120, 150, 155, 160,
                                            165, 195, 225}));
  EXPECT_EQ(secondsOf("raw_capture"), (std::vector<int64_t>{0, 75, 150, 225}));
  EXPECT_EQ(secondsOf("screenshot"), (std::vector<int64_t>{0, 150}));

  const std::string first = std::to_string(kStart) + ".png";
  const std::string second = std::to_string(kStart + 150000) + ".png";
  EXPECT_EQ(pngFiles(), (std::vector<std::string>{first, second}));
  EXPECT_EQ(
      raw.query("SELECT path, signals, content, estimated_at, attempts FROM screenshot "
                "ORDER BY ts"),
      (std::vector<std::string>{
          shots + "/" + first + "|app=\"Editor\" window=\"notes.txt\" repo=\"\" idle=\"0s\"|∅|∅|0",
          shots + "/" + second +
              "|app=\"Editor\" window=\"notes.txt\" repo=\"\" idle=\"150s\"|∅|∅|0"}));
  struct stat st {};
  ASSERT_EQ(::stat((shots + "/" + first).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(raw.query("SELECT app, title, repo FROM raw_capture LIMIT 1"),
            (std::vector<std::string>{"Editor|notes.txt|∅"}));
}

TEST_F(CaptureLoopTest, TypingLooksEveryFiveSecondsAndStoresEveryFifteen) {
  collector->idle = 0.5;
  collector->keyIdle = 1.0;
  runUntil(50);
  EXPECT_EQ(lookSecs, (std::vector<int64_t>{0, 5, 10, 15, 20, 25, 30, 35, 40, 45}));
  EXPECT_EQ(secondsOf("raw_capture"), (std::vector<int64_t>{0, 15, 30, 45}));
}

TEST_F(CaptureLoopTest, AnotherWindowOrTitleIsStoredAtTheNextLookWithAFrame) {
  runUntil(16, [&](int64_t at) {
    collector->idle = 1.0;
    if (at == 5) collector->show("Browser", "Tab A");
    // A new tab of the same application counts as another window.
    if (at == 10) collector->show("Browser", "Tab B");
    if (at == 15) collector->show("Browser", std::nullopt);
  });
  EXPECT_EQ(secondsOf("raw_capture"), (std::vector<int64_t>{0, 5, 10, 15}));
  // The screen did not change, but every window change keeps a frame.
  EXPECT_EQ(secondsOf("screenshot"), (std::vector<int64_t>{0, 5, 10, 15}));
  EXPECT_EQ(raw.query("SELECT title FROM raw_capture ORDER BY ts DESC LIMIT 1"),
            (std::vector<std::string>{"∅"}));
  EXPECT_EQ(raw.query("SELECT signals FROM screenshot ORDER BY ts DESC LIMIT 1"),
            (std::vector<std::string>{"app=\"Browser\" window=\"\" repo=\"\" idle=\"1s\""}));
}

TEST_F(CaptureLoopTest, AwayFromTheKeyboardNothingIsStoredUntilInputResumes) {
  collector->idle = 1.0;
  runUntil(1);
  runUntil(100, [&](int64_t at) {
    collector->idle = 300.0 + static_cast<double>(at);
    if (at >= 40) collector->show("Chat", "general");
  });
  EXPECT_EQ(lookSecs, (std::vector<int64_t>{0, 5, 35, 65, 95}));
  collector->idle = 2.0;
  runUntil(130);
  EXPECT_EQ(secondsOf("raw_capture"), (std::vector<int64_t>{0, 125}));
}

TEST_F(CaptureLoopTest, LooksTakenWhileAnotherProgramHoldsTheDatabaseAreStoredInOrderAfter) {
  const auto scene = [&](int64_t at) { switchWindows(*collector, at); };
  runUntil(6, scene);
  {
    RawSqlite holder(dbPath);
    holder.exec("BEGIN EXCLUSIVE");
    runUntil(31, scene);
    EXPECT_EQ(loop->heldRows(), 10u);
    EXPECT_EQ(health->notice(), "Tavro is waiting to save: another program is using its database");
    // Each held frame's file is there, waiting for its row.
    EXPECT_EQ(pngFiles().size(), 7u);
    holder.exec("COMMIT");
  }
  runUntil(36, scene);

  // All of them, written in the order they were taken.
  const std::vector<int64_t> every = {0, 5, 10, 15, 20, 25, 30, 35};
  EXPECT_EQ(secondsOf("raw_capture", "id"), every);
  EXPECT_EQ(secondsOf("screenshot", "id"), every);
  EXPECT_EQ(raw.query("SELECT title FROM raw_capture ORDER BY id LIMIT 1 OFFSET 2"),
            (std::vector<std::string>{"Tab 10"}));
  for (const auto& path : raw.query("SELECT path FROM screenshot")) {
    EXPECT_TRUE(fs::exists(path)) << path;
  }
  EXPECT_EQ(pngFiles().size(), every.size());
  EXPECT_EQ(storedSecs, every);
  EXPECT_EQ(loop->heldRows(), 0u);
  EXPECT_EQ(health->notice(), "");
}

TEST_F(CaptureLoopTest, PastItsBoundTheOldestHeldLooksAreDroppedWithTheirFilesAndSaidOnce) {
  loop = makeLoop(4);
  const auto scene = [&](int64_t at) { switchWindows(*collector, at); };
  runUntil(1, scene);
  {
    RawSqlite holder(dbPath);
    holder.exec("BEGIN EXCLUSIVE");
    ::testing::internal::CaptureStderr();
    runUntil(26, scene);  // looks at 5 ... 25, two rows each
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string said = "the oldest looks kept for it are dropped";
    ASSERT_NE(log.find(said), std::string::npos) << log;
    EXPECT_EQ(log.find(said), log.rfind(said)) << log;
    EXPECT_EQ(loop->heldRows(), 4u);
    holder.exec("COMMIT");
  }
  runUntil(31, scene);
  EXPECT_EQ(secondsOf("raw_capture"), (std::vector<int64_t>{0, 20, 25, 30}));
  EXPECT_EQ(secondsOf("screenshot"), (std::vector<int64_t>{0, 20, 25, 30}));
  EXPECT_EQ(pngFiles().size(), 4u);
}

TEST_F(CaptureLoopTest, PartsOfTheLookThatCannotBeReadLeaveTheRestStored) {
  // No front window: nothing read but the window, next look in five seconds.
  collector->window.reset();
  EXPECT_EQ(loop->pass().count(), 5000);
  EXPECT_EQ(screen->captures, 0);
  // Unreadable idle time and a screen that cannot be captured: the look is stored with
  // idle 0 and no frame.
  collector->show("Editor", "notes.txt");
  screen->fail();
  loop->pass();
  EXPECT_EQ(raw.query("SELECT COUNT(*) FROM raw_capture"), (std::vector<std::string>{"1"}));
  EXPECT_TRUE(raw.query("SELECT * FROM screenshot").empty());
  // Recording off: the flag alone is read.
  rec->set(false);
  const int looks = collector->looks;
  EXPECT_EQ(loop->pass().count(), 5000);
  EXPECT_EQ(collector->looks, looks);
}

TEST_F(CaptureLoopTest, StopAndStartWithinOneWaitKeepTheScheduler) {
  collector->idle = 1.0;
  loop->pass();  // stored at 0
  clock->advance(5000);
  rec->set(false);
  rec->set(true);
  loop->pass();  // the pause went unnoticed: same window, five seconds later, not stored
  EXPECT_EQ(secondsOf("raw_capture"), (std::vector<int64_t>{0}));

  clock->advance(5000);
  rec->set(false);
  loop->pass();  // noticed off
  clock->advance(5000);
  rec->set(true);
  loop->pass();  // a new recording: fresh scheduler, stored with a frame
  EXPECT_EQ(secondsOf("raw_capture"), (std::vector<int64_t>{0, 15}));
  EXPECT_EQ(secondsOf("screenshot"), (std::vector<int64_t>{0, 15}));
}

TEST_F(CaptureLoopTest, TheLastFrameIsRememberedAcrossRecordings) {
  collector->idle = 1.0;
  runUntil(5);  // frame at 0
  rec->set(false);
  runUntil(10);
  rec->set(true);
  screen->fail();
  runUntil(11);  // the new recording's first look: stored, but no picture to keep
  screen->showPattern(0);
  // The heartbeat look at 85 s sees the picture of the frame kept at 0 s, less than two
  // minutes ago: not kept again. At 160 s it is.
  runUntil(161);
  EXPECT_EQ(secondsOf("raw_capture"), (std::vector<int64_t>{0, 10, 85, 160}));
  EXPECT_EQ(secondsOf("screenshot"), (std::vector<int64_t>{0, 160}));
}

TEST_F(CaptureLoopTest, APictureThatChangedIsKeptBeforeTwoMinutes) {
  collector->idle = 1.0;
  runUntil(74);
  screen->showPattern(7);
  runUntil(76);
  EXPECT_EQ(secondsOf("screenshot"), (std::vector<int64_t>{0, 75}));
}

TEST_F(CaptureLoopTest, FrameFilesNeverReplaceAFileAndNameClashesGetASuffix) {
  const std::string stem = shots + "/" + std::to_string(kStart);
  std::ofstream(stem + ".png") << "someone else's";
  std::ofstream(stem + "-1.png") << "another";
  loop->pass();
  EXPECT_EQ(raw.query("SELECT path FROM screenshot"), (std::vector<std::string>{stem + "-2.png"}));
  std::ifstream kept(stem + ".png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's");
}

TEST_F(CaptureLoopTest, AnUnwritableFolderSkipsTheFrameButKeepsTheLook) {
  collector->idle = 1.0;
  fs::remove_all(shots);
  std::ofstream(shots) << "not a folder";
  runUntil(1);
  EXPECT_EQ(secondsOf("raw_capture"), (std::vector<int64_t>{0}));
  EXPECT_TRUE(raw.query("SELECT * FROM screenshot").empty());
  EXPECT_EQ(health->notice(), "Tavro can't save screenshots: their folder is missing or is a file");

  // Once the folder can be written again, the next stored look keeps the picture: the
  // skipped frame was never remembered.
  fs::remove(shots);
  fs::create_directory(shots);
  runUntil(76);
  EXPECT_EQ(secondsOf("screenshot"), (std::vector<int64_t>{75}));
  EXPECT_EQ(pngFiles().size(), 1u);
  EXPECT_EQ(health->notice(), "");

  // No folder at all writes nowhere, least of all at the top of the file system.
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  EXPECT_EQ(CaptureLoop::writeFrameFile("", kStart, bytes).path, std::nullopt);
  EXPECT_FALSE(fs::exists("/" + std::to_string(kStart) + ".png"));
}

TEST_F(CaptureLoopTest, AFrameWhoseRowIsRefusedLeavesNoFileAndIsNotRemembered) {
  collector->idle = 1.0;
  raw.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON screenshot BEGIN SELECT RAISE(ABORT, 'full'); END");
  runUntil(1);
  EXPECT_EQ(secondsOf("raw_capture"), (std::vector<int64_t>{0}));
  EXPECT_TRUE(pngFiles().empty());

  raw.exec("DROP TRIGGER refuse");
  runUntil(76);
  EXPECT_EQ(secondsOf("screenshot"), (std::vector<int64_t>{75}));
  EXPECT_EQ(pngFiles().size(), 1u);

  // No folder at all writes nowhere, least of all at the top of the file system.
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  EXPECT_EQ(CaptureLoop::writeFrameFile("", kStart, bytes).path, std::nullopt);
  EXPECT_FALSE(fs::exists("/" + std::to_string(kStart) + ".png"));
}

TEST_F(CaptureLoopTest, AClockSetBackCountsAsTimePassedForTheFrame) {
  collector->idle = 1.0;
  runUntil(1);
  clock->set(kStart - 600000);
  loop->pass();
  EXPECT_EQ(secondsOf("screenshot"), (std::vector<int64_t>{-600, 0}));
}

TEST_F(CaptureLoopTest, TextsFromOtherProgramsAreRepairedAndFocusedTextRedacted) {
  collector->show("Caf\xC3", "Menu \xFF du jour");
  collector->focused = std::string("  key   sk-live-4eC39HqLyjWDarjtT1zdp7dc\n\tthen more ");
  collector->idle = 3.0;
  loop->pass();
  EXPECT_EQ(raw.query("SELECT app, title FROM raw_capture"),
            (std::vector<std::string>{"Caf\xEF\xBF\xBD|Menu \xEF\xBF\xBD du jour"}));
  EXPECT_EQ(raw.query("SELECT signals, content FROM screenshot"),
            (std::vector<std::string>{
                "app=\"Caf\xEF\xBF\xBD\" window=\"Menu \xEF\xBF\xBD du jour\" repo=\"\" "
                "idle=\"3s\"|key [redacted] then more"}));
}

TEST_F(CaptureLoopTest, AStopEndsTheLoopDuringItsWait) {
  auto sleeper = std::make_shared<FakeSleeper>(clock, /*holdEveryWait=*/true);
  std::jthread thread([&](const std::stop_token& stop) { loop->run(stop, *sleeper); });
  ASSERT_TRUE(sleeper->waitForWaits(1, std::chrono::seconds(5)));
  thread.request_stop();
  thread.join();
  EXPECT_EQ(sleeper->waits(), (std::vector<int64_t>{5000}));
  EXPECT_EQ(secondsOf("raw_capture"), (std::vector<int64_t>{0}));
}

// Off, the loop neither looks nor waits on a timer until recording starts; then it looks
// at once, with a fresh scheduler, and each frame row stored is told to the estimation loop.
TEST_F(CaptureLoopTest, WhileRecordingIsOffTheLoopSleepsUntilItStarts) {
  auto stored = std::make_shared<EventCount>();
  loop = makeLoop(1000, stored);
  collector->idle = 1.0;
  rec->set(false);
  auto sleeper = std::make_shared<FakeSleeper>(clock, /*holdEveryWait=*/true);
  std::jthread thread([&](const std::stop_token& stop) { loop->run(stop, *sleeper); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(sleeper->waits().empty());
  EXPECT_EQ(collector->looks, 0);

  rec->set(true);
  ASSERT_TRUE(sleeper->waitForWaits(1, std::chrono::seconds(5)));
  EXPECT_EQ(secondsOf("raw_capture"), (std::vector<int64_t>{0}));
  EXPECT_EQ(secondsOf("screenshot"), (std::vector<int64_t>{0}));
  EXPECT_EQ(stored->value(), 1u);
  thread.request_stop();
}

}  // namespace
