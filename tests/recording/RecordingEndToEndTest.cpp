// The recording road on a real X server: the real window collector, screen capturer and
// text recognizer under AppCore, while real windows with chosen titles come and go.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/AppCore.h"
#include "domain/Perceptual.h"
#include "domain/PngCodec.h"
#include "perception/TesseractTextRecognizer.h"
#include "perception/X11ScreenCapturer.h"
#include "perception/X11WindowCollector.h"
#include "seams/SystemClock.h"
#include "seams/SystemSleeper.h"
#include "support/FakePlatform.h"
#include "support/ManualExecutor.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"
#include "support/XServer.h"

using namespace tavro;
using namespace tavro::test;
using namespace std::chrono_literals;

namespace {

// A picture window (ImageMagick's `display`) titled as asked, showing one word in large
// type; closed with the test.
class WordWindow {
 public:
  WordWindow(const std::string& folder, const std::string& title, const std::string& word) {
    const std::string image = folder + "/" + word + ".png";
    ok_ = testsupport::runProgram({"convert", "-size", "1400x500", "xc:white", "-fill", "black",
                                   "-font", "DejaVu-Sans", "-pointsize", "110", "-annotate",
                                   "+60+300", word, image}) == 0;
    if (!ok_) return;
    std::vector<std::string> args = {"display", "-title", title, image};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ok_ = posix_spawnp(&pid_, "display", nullptr, nullptr, argv.data(), environ) == 0;
    // Waits until the window is mapped, then brings it to the front.
    ok_ = ok_ && testsupport::activateWindowNamed(title);
    // A key press, so the session counts as in use however long the test server sat idle.
    ok_ = ok_ && testsupport::runProgram({"xdotool", "key", "shift"}) == 0;
  }
  ~WordWindow() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

class RecordingEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the test environment";
  }

  // Polls a query until it gives a row (or the limit passes).
  std::vector<std::string> waitForRows(const std::string& sql, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<std::string> rows;
    while (std::chrono::steady_clock::now() < end) {
      try {
        rows = RawSqlite(dataDir + "/tavro-raw.sqlite").query(sql);
        if (!rows.empty()) return rows;
      } catch (const std::exception&) {
        // The loops are writing: look again.
      }
      std::this_thread::sleep_for(200ms);
    }
    return rows;
  }

  TempDir tmp;
  std::string dataDir = tmp.file("data");
  ManualExecutor main;
};

TEST_F(RecordingEndToEnd, WindowsOnScreenBecomeObservationsFramesAndReadText) {
  WordWindow groceries(tmp.path(), "Groceries for Sunday", "Marmalade");
  ASSERT_TRUE(groceries.ok()) << "needs ImageMagick and xdotool";

  AppCore core(AppCoreParts{
      .dataDir = dataDir,
      .mainThread = main.executor(),
      .clock = std::make_shared<SystemClock>(),
      .sleeper = std::make_shared<SystemSleeper>(),
      .environment = std::make_shared<MapEnvironment>(
          std::map<std::string, std::string>{{"TAVRO_WORKSPACE_ROOTS", ""}}),
      .collector = std::make_shared<X11WindowCollector>(),
      .shotter = std::make_shared<X11ScreenCapturer>(),
      .recognizer = std::make_shared<TesseractTextRecognizer>(),
  });
  core.startRecording();

  const auto first = waitForRows(
      "SELECT path, category, description, ocr_text FROM screenshot WHERE estimated_at IS NOT "
      "NULL AND signals LIKE '%window=\"Groceries for Sunday\"%'",
      40s);
  ASSERT_EQ(first.size(), 1u) << "no estimated frame of the first window";
  const std::string path = first[0].substr(0, first[0].find('|'));
  EXPECT_EQ(path.rfind(core.shotsDir() + "/", 0), 0u) << path;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(first[0].find("|work|Groceries for Sunday|"), std::string::npos) << first[0];
  EXPECT_NE(first[0].find("Marmalade"), std::string::npos) << first[0];

  // Another window in front: stored at the next look, with its own frame and text. That look
  // may come while the new window still paints, and the frame, read in bands from the top,
  // then shows only part of the word. Each time the window comes to the front again another
  // frame of it is kept, painted by then.
  WordWindow harbour(tmp.path(), "Harbour log", "Lighthouse");
  ASSERT_TRUE(harbour.ok());
  const std::string harbourFrames =
      "SELECT category, description, ocr_text FROM screenshot WHERE estimated_at IS NOT NULL "
      "AND signals LIKE '%window=\"Harbour log\"%' ORDER BY rowid";
  auto second = waitForRows(harbourFrames, 40s);
  ASSERT_FALSE(second.empty()) << "no estimated frame of the second window";
  for (int again = 0; again < 3 && second.back().find("Lighthouse") == std::string::npos; ++again) {
    const auto looksAtFirst =
        waitForRows("SELECT ts FROM raw_capture WHERE title = 'Groceries for Sunday'", 10s).size();
    ASSERT_TRUE(testsupport::activateWindowNamed("Groceries for Sunday"));
    ASSERT_FALSE(waitForRows("SELECT ts FROM raw_capture WHERE title = 'Groceries for Sunday' "
                             "LIMIT -1 OFFSET " +
                                 std::to_string(looksAtFirst),
                             20s)
                     .empty());
    ASSERT_TRUE(testsupport::activateWindowNamed("Harbour log"));
    const auto more =
        waitForRows(harbourFrames + " LIMIT -1 OFFSET " + std::to_string(second.size()), 40s);
    ASSERT_FALSE(more.empty()) << "no new frame of the second window";
    second.insert(second.end(), more.begin(), more.end());
  }
  EXPECT_EQ(second.back().rfind("work|Harbour log|", 0), 0u) << second.back();
  EXPECT_NE(second.back().find("Lighthouse"), std::string::npos) << second.back();

  const auto titles = waitForRows("SELECT DISTINCT title FROM raw_capture ORDER BY ts", 10s);
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Groceries for Sunday"), titles.end());
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Harbour log"), titles.end());
  core.shutdown();
}

// A frame that is not kept is judged by the hash of its scaled pixels; that hash must be
// the one of the PNG that would have been written.
TEST_F(RecordingEndToEnd, TheHashOfCapturedPixelsIsTheHashOfTheirPng) {
  WordWindow window(tmp.path(), "Hash check", "Pelican");
  ASSERT_TRUE(window.ok()) << "needs ImageMagick and xdotool";
  X11ScreenCapturer capturer;
  for (int i = 0; i < 3; ++i) {
    const auto image = capturer.captureImage();
    ASSERT_TRUE(image.has_value());
    const auto png = PngCodec::encode(*image);
    ASSERT_TRUE(png.has_value());
    const auto decoded = PngCodec::decode(*png);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->pixels, image->pixels);
    EXPECT_EQ(Perceptual::dHash(*image), Perceptual::dHash(*png));
    ASSERT_TRUE(Perceptual::dHash(*image).has_value());
    std::this_thread::sleep_for(100ms);
  }
}

}  // namespace
