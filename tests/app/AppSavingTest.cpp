// The real app while its writes cannot go through: another program holds its database, its
// screenshots folder is a file, its disk is full. Nothing recorded meanwhile is lost, the
// capture count is the database's, and the Record page says why nothing is saved until it
// is again.
#include <gtest/gtest.h>

#include "support/DesktopAppTest.h"
// Xlib after gtest and glib: its macros (None, Bool) break their headers.
#include "support/RunningApp.h"

#include <sys/mount.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tavro::test::Accessibility;
using tavro::test::waitUntil;
namespace fs = std::filesystem;

class AppSaving : public tavro::test::DesktopAppTest {
 protected:
  [[nodiscard]] std::string dataDir() const {
    return fs::path(app.database()).parent_path().string();
  }

  // Starts the app and its recording from the Record page's button.
  void startRecording() {
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(a11y.attach(app.pid(), 30s)) << "the app never showed on the accessibility bus";
    ASSERT_TRUE(waitUntil(
        [&] {
          if (a11y.centreOf("push button", "Stop recording")) return true;
          if (const auto at = a11y.centreOf("push button", "Start recording")) {
            tavro::test::clickAt(at->first, at->second);
          }
          return false;
        },
        40s, 500ms))
        << "recording did not start";
  }

  // The notice of the Record page, empty while there is none.
  std::string notice() {
    const auto nodes = a11y.findAll([](const Accessibility::Node& n) { return n.role == "alert"; });
    return nodes.empty() ? std::string() : nodes.front().name;
  }

  // A window of another program in front whose title changes twice a second until `stop`,
  // as a terminal's does while it runs something: every look of the app finds another title
  // and stores it, with a frame.
  std::thread retitleAWindow(std::atomic<bool>& stop) {
    const Window window = app.openWindow(dpy, "Ticking", "ticking", 100);
    EXPECT_NE(window, 0u);
    tavro::testsupport::runProgram({"xdotool", "windowactivate", std::to_string(window)});
    return std::thread([window, &stop] {
      for (int i = 0; !stop; ++i) {
        tavro::testsupport::runProgram({"xdotool", "set_window", "--name",
                                        "Tick " + std::to_string(i), std::to_string(window)});
        tavro::testsupport::runProgram({"xdotool", "key", "shift"});
        for (int t = 0; t < 5 && !stop; ++t) std::this_thread::sleep_for(100ms);
      }
    });
  }
};

TEST_F(AppSaving, LooksTakenWhileAnotherProgramHoldsTheDatabaseAreStoredOnceItLetsGo) {
  startRecording();
  std::atomic<bool> stop{false};
  std::thread switcher = retitleAWindow(stop);
  const auto stored = [&](const std::string& where) {
    return app.count("SELECT COUNT(*) FROM raw_capture WHERE " + where);
  };
  EXPECT_TRUE(waitUntil([&] { return stored("title LIKE 'Tick %'") >= 2; }, 60s));

  const std::string holdFrom = std::to_string(tavro::test::epochMs());
  {
    tavro::test::RawSqlite holder(app.database());
    holder.exec("PRAGMA busy_timeout=10000");
    holder.exec("BEGIN EXCLUSIVE");
    const auto until = std::chrono::steady_clock::now() + 30s;
    // The Record page says so while the app waits.
    EXPECT_TRUE(waitUntil(
        [&] {
          return notice() == "Tavro is waiting to save: another program is using its database";
        },
        20s, 500ms))
        << notice();
    std::this_thread::sleep_until(until);
    holder.exec("COMMIT");
  }
  const std::string holdTo = std::to_string(tavro::test::epochMs());
  const std::string ofTheHold = "ts >= " + holdFrom + " AND ts < " + holdTo;
  // A look every five seconds, each stored once the hold is over.
  EXPECT_TRUE(waitUntil([&] { return stored(ofTheHold) >= 5; }, 30s)) << stored(ofTheHold);
  EXPECT_TRUE(waitUntil([&] { return notice().empty(); }, 30s, 500ms)) << notice();
  stop = true;
  switcher.join();

  // In the order they were taken, each frame with its file. Read while the app may be
  // writing: the reader waits its turn.
  tavro::test::RawSqlite db(app.database());
  db.exec("PRAGMA busy_timeout=10000");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM raw_capture a JOIN raw_capture b "
                   "ON b.id > a.id AND b.ts < a.ts"),
            "0");
  const auto frames = db.query("SELECT path FROM screenshot WHERE " + ofTheHold);
  EXPECT_GE(frames.size(), 5u);
  for (const auto& path : frames) EXPECT_TRUE(fs::exists(path)) << path;

  // The count shown is the database's, once the looks settle on one window.
  EXPECT_TRUE(waitUntil(
      [&] {
        const std::string shown = db.one("SELECT COUNT(*) FROM raw_capture") + " cap";
        return !a11y.findAll([&](const Accessibility::Node& n) { return n.name == shown; }).empty();
      },
      30s, 500ms))
      << db.one("SELECT COUNT(*) FROM raw_capture");
}

TEST_F(AppSaving, AScreenshotsFolderThatIsAFileIsToldUntilFramesAreSavedAgain) {
  fs::create_directories(dataDir());
  std::ofstream(dataDir() + "/screenshots") << "not a folder";
  startRecording();
  EXPECT_TRUE(waitUntil(
      [&] {
        return notice() == "Tavro can't save screenshots: their folder is missing or is a file";
      },
      30s, 500ms))
      << notice();
  // The looks are stored all the same.
  EXPECT_GT(app.count("SELECT COUNT(*) FROM raw_capture"), 0);

  fs::remove(dataDir() + "/screenshots");
  fs::create_directory(dataDir() + "/screenshots");
  // Another window in front: the next look keeps a frame.
  ASSERT_NE(app.openWindow(dpy, "Saved again", "again", 200), 0u);
  EXPECT_TRUE(waitUntil([&] { return notice().empty(); }, 30s, 500ms)) << notice();
  // The notice goes once the file is written; its row follows after the focused field is read.
  EXPECT_TRUE(waitUntil([&] { return app.count("SELECT COUNT(*) FROM screenshot") > 0; }, 30s))
      << "no frame was stored after the folder came back";
}

// A small file system of its own under the data folder, unmounted at the end (after the
// app, which is declared before it, has ended).
class SmallDisk {
 public:
  explicit SmallDisk(std::string path) : path_(std::move(path)) {
    fs::create_directories(path_);
    mounted = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=48m,mode=0700") == 0;
  }
  ~SmallDisk() {
    if (mounted) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Writes a file until the disk has no room left.
  void fill(const std::string& file) const {
    std::ofstream out(file, std::ios::binary);
    const std::string block(1 << 16, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }

  bool mounted = false;

 private:
  std::string path_;
};

TEST_F(AppSaving, AFullDiskIsToldUntilThereIsRoomAgain) {
  SmallDisk disk(dataDir());
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a small file system here";
  startRecording();
  std::atomic<bool> stop{false};
  std::thread switcher = retitleAWindow(stop);
  EXPECT_TRUE(waitUntil([&] { return app.count("SELECT COUNT(*) FROM screenshot") > 0; }, 60s));

  const std::string filler = dataDir() + "/filler";
  disk.fill(filler);
  EXPECT_TRUE(
      waitUntil([&] { return notice() == "Tavro can't save: the disk is full"; }, 40s, 500ms))
      << notice();
  fs::remove(filler);
  EXPECT_TRUE(waitUntil([&] { return notice().empty(); }, 40s, 500ms)) << notice();
  stop = true;
  switcher.join();
}

}  // namespace
