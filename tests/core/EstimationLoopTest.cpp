#include "core/EstimationLoop.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "domain/Estimate.h"
#include "domain/PngCodec.h"
#include "support/FakeCapture.h"
#include "support/FakeClock.h"
#include "support/FakeSleeper.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

using namespace tavro;
using namespace tavro::test;
using std::chrono::milliseconds;

namespace {

constexpr int64_t kNow = 1'700'000'000'000;

std::string signals(const std::string& window, const std::string& idle) {
  return R"(app="Editor" window=")" + window + R"(" repo="" idle=")" + idle + "\"";
}

// Another process (the sqlite3 shell) that holds the write lock of a database file until
// it is let go.
class LockingProcess {
 public:
  explicit LockingProcess(const std::string& db) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = "sqlite3", path = db;
    char* argv[] = {program.data(), path.data(), nullptr};
    if (posix_spawnp(&pid_, "sqlite3", &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toShell_ = ::fdopen(in[1], "w");
    fromShell_ = ::fdopen(out[0], "r");
    std::fputs("BEGIN IMMEDIATE;\nSELECT 'locked';\n", toShell_);
    std::fflush(toShell_);
    char line[64] = {};
    locked_ =
        std::fgets(line, sizeof line, fromShell_) != nullptr && std::string(line) == "locked\n";
  }
  ~LockingProcess() { letGo(); }
  [[nodiscard]] bool locked() const { return locked_; }
  void letGo() {
    if (toShell_ == nullptr) return;
    std::fputs("ROLLBACK;\n.quit\n", toShell_);
    std::fclose(toShell_);
    toShell_ = nullptr;
    if (fromShell_ != nullptr) std::fclose(fromShell_);
    fromShell_ = nullptr;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  FILE* toShell_ = nullptr;
  FILE* fromShell_ = nullptr;
  bool locked_ = false;
};

class EstimationLoopTest : public ::testing::Test {
 protected:
  // A frame row and, unless `seed` is negative, its PNG file showing that pattern.
  int64_t addFrame(int64_t ts, const std::string& frameSignals, int seed) {
    const std::string path = dir.file(std::to_string(ts) + ".png");
    if (seed >= 0) {
      const auto png = PngCodec::encode(patternImage(seed));
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()),
                 static_cast<std::streamsize>(png->size()));
    }
    return store->frames().insertScreenshot(ts, path, frameSignals, std::nullopt);
  }
  std::vector<std::string> rows() {
    return raw.query(
        "SELECT ts, category, description, ocr_text, estimated_at, attempts FROM screenshot "
        "ORDER BY ts");
  }

  TempDir dir;
  std::string dbPath = dir.file("tavro-raw.sqlite");
  std::shared_ptr<Store> store = std::make_shared<Store>(dbPath);
  RawSqlite raw{dbPath};
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNow);
  std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
  EstimationLoop loop{EstimationLoopParts{store, recognizer, clock}};
};

TEST_F(EstimationLoopTest, CategoryLabelAndTextComeFromTheFrame) {
  struct Case {
    std::string idle;
    const char* category;
  };
  const std::vector<Case> cases = {
      {"119s", "work"}, {"120s", "idle"}, {"4000s", "idle"}, {"12.5s", "work"}, {"", "work"}};
  int64_t ts = 1;
  for (const auto& c : cases) addFrame(ts++, signals("Report \xF0\x9F\x93\x8A Q3", c.idle), 1);
  addFrame(ts++, R"(app="Editor" window="" repo="")", 2);
  recognizer->text = "  Quarterly   report\n\n  draft sk-abcdef0123456789 ";
  for (std::size_t i = 0; i <= cases.size(); ++i) ASSERT_EQ(loop.pass().count(), 0);
  const auto r = rows();
  ASSERT_EQ(r.size(), cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(r[i], std::to_string(i + 1) + "|" + cases[i].category +
                        "|Report Q3|Quarterly report draft [redacted]|" + std::to_string(kNow) +
                        "|0")
        << cases[i].idle;
  }
  // No window title: the application names the frame.
  EXPECT_EQ(r.back(), std::to_string(ts - 1) + "|work|Editor|Quarterly report draft [redacted]|" +
                          std::to_string(kNow) + "|0");
}

TEST_F(EstimationLoopTest, NothingRecognisedGivesAnEmptyTextNotNull) {
  addFrame(5, signals("Blank page", "0s"), 1);
  EXPECT_EQ(loop.pass().count(), 0);
  EXPECT_EQ(rows(),
            (std::vector<std::string>{"5|work|Blank page||" + std::to_string(kNow) + "|0"}));
  EXPECT_EQ(loop.pass(), EstimationLoop::kNothingWaiting);
}

TEST_F(EstimationLoopTest, AFrameWhoseFileIsGoneIsTriedThreeTimesThenGivenUp) {
  addFrame(7, signals("Gone", "0s"), -1);
  addFrame(8, signals("Here", "0s"), 1);
  EXPECT_EQ(loop.pass(), EstimationLoop::kUnreadable);
  EXPECT_EQ(loop.pass(), EstimationLoop::kUnreadable);
  // The oldest frame keeps the others waiting until it is given up.
  EXPECT_EQ(rows()[1], "8|∅|∅|∅|∅|0");
  EXPECT_EQ(loop.pass(), EstimationLoop::kUnreadable);
  EXPECT_EQ(rows()[0], "7|∅|∅|∅|" + std::to_string(kNow) + "|3");
  EXPECT_EQ(store->frames().pendingFramesInRange(0, 100), 1);
  EXPECT_EQ(loop.pass().count(), 0);
  EXPECT_EQ(store->frames().pendingFramesInRange(0, 100), 0);
}

TEST_F(EstimationLoopTest, IdenticalPicturesAreReadOnce) {
  recognizer->text = "still screen";
  addFrame(1, signals("A", "0s"), 3);
  addFrame(2, signals("A", "130s"), 3);
  addFrame(3, signals("A", "0s"), 4);
  addFrame(4, signals("A", "0s"), 3);
  addFrame(5, signals("A", "0s"), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(loop.pass().count(), 0);
  // Pictures 1, 2 and 4 are the same pixels; 3 and 5 differ from them and each other.
  EXPECT_EQ(recognizer->calls, 3);
  EXPECT_EQ(raw.query("SELECT ocr_text, category FROM screenshot ORDER BY ts"),
            (std::vector<std::string>{"still screen|work", "still screen|idle", "still screen|work",
                                      "still screen|work", "still screen|work"}));
  // Only the kept start of the text is asked for.
  EXPECT_EQ(recognizer->lastLeading, Estimate::kOcrSnippetScalars);
}

TEST_F(EstimationLoopTest, WhileTheDatabaseRefusesTheEstimateItIsKeptAndTheLoopBacksOff) {
  recognizer->text = "kept in memory";
  addFrame(1, signals("A", "0s"), 5);
  LockingProcess other(dbPath);
  ASSERT_TRUE(other.locked());

  std::vector<int64_t> waits;
  for (int i = 0; i < 8; ++i) waits.push_back(loop.pass().count());
  EXPECT_EQ(waits, (std::vector<int64_t>{2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
  EXPECT_EQ(recognizer->calls, 1);

  other.letGo();
  EXPECT_EQ(loop.pass().count(), 0);
  EXPECT_EQ(raw.query("SELECT ocr_text FROM screenshot"),
            (std::vector<std::string>{"kept in memory"}));
  EXPECT_EQ(recognizer->calls, 1);
}

TEST_F(EstimationLoopTest, OldestFirstWhetherOrNotRecording) {
  addFrame(30, signals("C", "0s"), 1);
  addFrame(10, signals("A", "0s"), 2);
  addFrame(20, signals("B", "0s"), 3);
  for (int i = 0; i < 3; ++i) {
    clock->advance(1);
    loop.pass();
  }
  EXPECT_EQ(raw.query("SELECT description FROM screenshot ORDER BY estimated_at"),
            (std::vector<std::string>{"A", "B", "C"}));
}

// A run of the loop on its own thread with the recording switch, off to begin with; its
// timed waits pass at once, so a loop that looked for frames on a timer while recording is
// off would pile them up.
class EstimationLoopRunTest : public EstimationLoopTest {
 protected:
  void start() {
    thread = std::jthread([this](const std::stop_token& stop) { running.run(stop, *sleeper); });
  }
  bool estimatedWithin(std::size_t count, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (raw.query("SELECT id FROM screenshot WHERE estimated_at IS NOT NULL").size() >= count) {
        return true;
      }
      std::this_thread::sleep_for(milliseconds(5));
    }
    return false;
  }

  std::shared_ptr<AtomicBool> rec = std::make_shared<AtomicBool>(false);
  std::shared_ptr<EventCount> news = std::make_shared<EventCount>();
  std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>();
  EstimationLoop running{EstimationLoopParts{store, recognizer, clock, rec, news}};
  std::jthread thread;
};

TEST_F(EstimationLoopRunTest, WhileNotRecordingFramesAreReadAsTheyAreStoredAndNothingPolls) {
  // Left waiting by an earlier run: read at launch although nothing records.
  addFrame(1, signals("A", "0s"), 1);
  start();
  ASSERT_TRUE(estimatedWithin(1, std::chrono::seconds(5)));
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_TRUE(sleeper->waits().empty());

  addFrame(2, signals("B", "0s"), 2);
  news->add();
  ASSERT_TRUE(estimatedWithin(2, std::chrono::seconds(5)));
  EXPECT_TRUE(sleeper->waits().empty());

  // Recording: frames are also looked for on the timer.
  rec->set(true);
  news->add();
  ASSERT_TRUE(sleeper->waitForWaits(1, std::chrono::seconds(5)));
  EXPECT_EQ(sleeper->waits().front(), EstimationLoop::kNothingWaiting.count());
}

TEST_F(EstimationLoopRunTest, AtLaunchADatabaseHeldByAnotherProgramIsAskedAgainUntilItAnswers) {
  addFrame(1, signals("A", "0s"), 1);
  {
    RawSqlite holder(dbPath);
    holder.exec("BEGIN EXCLUSIVE");
    start();
    // The read that failed is tried again on the timer: a frame may be waiting.
    ASSERT_TRUE(sleeper->waitForWaits(2, std::chrono::seconds(30)));
  }
  EXPECT_TRUE(estimatedWithin(1, std::chrono::seconds(30)));
}

}  // namespace
