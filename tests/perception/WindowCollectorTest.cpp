// gtest first: Xlib's macros (None, Bool) would clash with its names.
#include <gtest/gtest.h>

#include "perception/X11Connection.h"
#include "perception/X11ScreenCapturer.h"
#include "perception/X11WindowCollector.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef TAVRO_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/XServer.h"

using namespace tavro;
using namespace std::chrono_literals;

namespace {

// A bare X client window with a chosen class and title, mapped on the test display.
class TestWindow {
 public:
  TestWindow(Display* dpy, const std::string& resName, const std::string& resClass) : dpy_(dpy) {
    window_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 10, 10, 300, 200, 0, 0, 0xffffff);
    XClassHint hint{const_cast<char*>(resName.c_str()), const_cast<char*>(resClass.c_str())};
    XSetClassHint(dpy, window_, &hint);
  }
  ~TestWindow() {
    XDestroyWindow(dpy_, window_);
    XSync(dpy_, False);
  }
  void netName(const std::string& utf8) {
    XChangeProperty(dpy_, window_, XInternAtom(dpy_, "_NET_WM_NAME", False),
                    XInternAtom(dpy_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
  }
  void legacyName(const std::string& bytes) {
    XChangeProperty(dpy_, window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
  }
  void show() {
    XMapRaised(dpy_, window_);
    XSync(dpy_, False);
  }
  [[nodiscard]] Window id() const { return window_; }

 private:
  Display* dpy_;
  Window window_;
};

class WindowCollectorTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the test environment's X server";
    dpy_ = XOpenDisplay(nullptr);
    ASSERT_NE(dpy_, nullptr);
  }
  void TearDown() override {
    if (dpy_) XCloseDisplay(dpy_);
  }

  // Waits until the window manager has made `id` the front window.
  std::optional<WindowSignal> frontAfterMapping(X11WindowCollector& c, Window id) {
    for (int i = 0; i < 60; ++i) {
      auto s = c.current();
      if (s && s->windowId == static_cast<std::int64_t>(id)) return s;
      std::this_thread::sleep_for(50ms);
    }
    return c.current();
  }

  Display* dpy_ = nullptr;
};

}  // namespace

TEST_F(WindowCollectorTest, ReadsClassAndTitleOfTheFrontWindow) {
  // An installed application entry names the window's class.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(dataHome, nullptr);
  std::filesystem::create_directories(std::string(dataHome) + "/applications");
  std::ofstream(std::string(dataHome) + "/applications/tavro-fixture-editor.desktop")
      << "[Desktop Entry]\nType=Application\nName=Fixture Editor\nName[de]=Editor\n"
         "StartupWMClass=FixtureEditor\nExec=true\n";

  X11WindowCollector collector;
  struct Case {
    const char* what;
    std::string resClass;
    std::optional<std::string> netName;
    std::optional<std::string> legacyName;
    std::string app;
    std::optional<std::string> title;
  };
  const std::vector<Case> cases = {
      {"desktop entry, UTF-8 title", "FixtureEditor",
       "Gr\xc3\xb6\xc3\x9f"
       "e \xe2\x80\x94 \xe6\x9d\xb1\xe4\xba\xac",
       std::nullopt, "Fixture Editor",
       "Gr\xc3\xb6\xc3\x9f"
       "e \xe2\x80\x94 \xe6\x9d\xb1\xe4\xba\xac"},
      {"_NET_WM_NAME wins over WM_NAME", "Plain", "new", "old", "Plain", "new"},
      {"Latin-1 WM_NAME", "Plain", std::nullopt, "caf\xe9 cr\xe8me", "Plain",
       "caf\xc3\xa9 cr\xc3\xa8me"},
      {"UTF-8 bytes in a STRING WM_NAME", "XTerm", std::nullopt, "na\xc3\xafve", "XTerm",
       "na\xc3\xafve"},
      // A window without any name gets one from matchbox ("<unnamed>"), so only the empty
      // name can be shown here.
      {"empty title", "Plain", "", std::nullopt, "Plain", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow w(dpy_, "fixture", c.resClass);
    if (c.netName) w.netName(*c.netName);
    if (c.legacyName) w.legacyName(*c.legacyName);
    w.show();
    auto s = frontAfterMapping(collector, w.id());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->windowId, static_cast<std::int64_t>(w.id()));
    EXPECT_EQ(s->appName, c.app);
    EXPECT_EQ(s->windowTitle, c.title);
  }
}

TEST_F(WindowCollectorTest, WindowsVanishingDuringReadsEndNothing) {
  X11WindowCollector collector;
  std::atomic<bool> stop{false};
  // Another client maps and destroys windows as fast as it can while we read.
  std::thread churn([&] {
    Display* other = XOpenDisplay(nullptr);
    for (int i = 0; !stop.load(); ++i) {
      TestWindow w(other, "churn", "Churn" + std::to_string(i));
      w.netName("title " + std::to_string(i));
      w.show();
      // Long enough for the window manager to activate it now and then, short enough that
      // many reads race its destruction.
      std::this_thread::sleep_for(std::chrono::milliseconds(i % 20));
    }
    XCloseDisplay(other);
  });
  int seen = 0;
  const auto until = std::chrono::steady_clock::now() + 8s;
  for (int reads = 0; (reads < 400 || seen < 20) && std::chrono::steady_clock::now() < until;
       ++reads) {
    auto s = collector.current();
    if (s && s->appName.rfind("Churn", 0) == 0) {
      ++seen;
      // Name and title always come from the same window.
      ASSERT_TRUE(s->windowTitle);
      EXPECT_EQ(s->appName.substr(5), s->windowTitle->substr(6));
    }
    collector.focusedContent();
  }
  stop = true;
  churn.join();
  EXPECT_GT(seen, 0);
  // The collector still works afterwards.
  TestWindow w(dpy_, "after", "After");
  w.show();
  auto s = frontAfterMapping(collector, w.id());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->appName, "After");
}

TEST_F(WindowCollectorTest, KeysClicksAndMotionResetTheRightIdleTimes) {
  X11WindowCollector collector;
  TestWindow w(dpy_, "idle", "Idle");
  w.show();
  frontAfterMapping(collector, w.id());

  auto waitUntil = [](auto cond) {
    for (int i = 0; i < 40 && !cond(); ++i) std::this_thread::sleep_for(50ms);
    return cond();
  };
  std::this_thread::sleep_for(1200ms);
  ASSERT_TRUE(collector.idleSecs());
  ASSERT_TRUE(collector.keyIdleSecs());
  EXPECT_GE(*collector.idleSecs(), 1.0);

  ASSERT_EQ(testsupport::runProgram({"xdotool", "click", "1"}), 0);
  EXPECT_TRUE(waitUntil([&] { return collector.idleSecs().value_or(99) < 0.5; }));
  EXPECT_GE(collector.keyIdleSecs().value_or(0), 1.0) << "a click is not a key press";

#ifdef TAVRO_HAVE_XTEST
  // Pointer motion counts as input but not as typing.
  std::this_thread::sleep_for(600ms);
  {
    // XTest keeps its records of connections beside those the collector's threads use.
    const auto extensions = X11Connection::lockExtensions();
    XTestFakeRelativeMotionEvent(dpy_, 25, 15, CurrentTime);
    XFlush(dpy_);
  }
  EXPECT_TRUE(waitUntil([&] { return collector.idleSecs().value_or(99) < 0.5; }));
  EXPECT_GE(collector.keyIdleSecs().value_or(0), 1.0) << "motion is not a key press";
#endif

  std::this_thread::sleep_for(600ms);
  ASSERT_EQ(testsupport::runProgram({"xdotool", "key", "shift"}), 0);
  EXPECT_TRUE(waitUntil([&] { return collector.keyIdleSecs().value_or(99) < 0.5; }));
  EXPECT_LT(collector.idleSecs().value_or(99), 0.5);
}

namespace {

// Voluntary context switches (each one a wake-up from a wait) of this process's threads.
std::map<std::string, long long> wakeUpsByThread() {
  std::map<std::string, long long> out;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
        out[task.path().filename().string()] = std::stoll(line.substr(24));
      }
    }
  }
  return out;
}

}  // namespace

TEST_F(WindowCollectorTest, ItsWatchersSleepWhileNothingHappens) {
  const auto before = wakeUpsByThread();
  X11WindowCollector collector;
  // Started: the input listener and the focus reader have set themselves up.
  ASSERT_TRUE(collector.idleSecs());
  collector.focusedContent();
  std::this_thread::sleep_for(1s);
  const auto settled = wakeUpsByThread();
  std::this_thread::sleep_for(3s);
  long long wakeUps = 0;
  for (const auto& [tid, count] : wakeUpsByThread()) {
    // The collector's own threads: those that began with it.
    if (before.count(tid) != 0 || settled.count(tid) == 0) continue;
    wakeUps += count - settled.at(tid);
  }
  // No input and no question: no timer wakes them (it used to be seven times a second).
  EXPECT_LE(wakeUps, 2);
}

TEST(X11WindowCollector, ComesAndGoesWhileAnotherThreadCaptures) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs the test environment's X server";
  // Each collector's start and end opens and closes connections that use the input and
  // screen saver extensions, as each capturer does with RandR and shared memory: the
  // extension libraries' records of connections are shared by the whole process.
  std::atomic<bool> done{false};
  std::atomic<int> captures{0};
  std::thread capturing([&] {
    while (!done.load()) {
      X11ScreenCapturer capturer;
      if (capturer.captureImage()) ++captures;
    }
  });
  for (int i = 0; i < 40; ++i) {
    X11WindowCollector collector;
    for (int k = 0; k < 5; ++k) {
      collector.idleSecs();
      collector.current();
    }
  }
  done.store(true);
  capturing.join();
  EXPECT_GT(captures.load(), 0);
}

TEST(X11WindowCollector, NoServerGivesNothing) {
  X11WindowCollector collector(":9998");
  EXPECT_EQ(collector.current(), std::nullopt);
  EXPECT_EQ(collector.keyIdleSecs(), std::nullopt);
  EXPECT_EQ(collector.focusedContent(), std::nullopt);
}

namespace {

// What a toolkit's handlers do when it opens its display after ours (Qt's I/O handler ends
// the process): stand-ins that end this test instead.
int fatalXError(Display*, XErrorEvent*) { std::_Exit(3); }
int fatalIOError(Display*) { std::_Exit(4); }

}  // namespace

TEST(X11WindowCollector, LostServerEndsNothing) {
  auto server = std::make_unique<testsupport::XServer>(640, 480);
  ASSERT_TRUE(server->ok());
  X11WindowCollector collector(server->display());
  collector.current();
  std::this_thread::sleep_for(300ms);  // the idle listener connects
  XSetErrorHandler(fatalXError);
  XSetIOErrorHandler(fatalIOError);
  std::this_thread::sleep_for(300ms);  // a look or two later
  collector.current();
  server.reset();
  std::this_thread::sleep_for(300ms);  // and hears the server go
  EXPECT_EQ(collector.current(), std::nullopt);
  EXPECT_EQ(collector.focusedContent(), std::nullopt);
  collector.idleSecs();
  collector.keyIdleSecs();
}

TEST_F(WindowCollectorTest, DesktopDockAndToolPanelWindowsAreNotTheFrontWindow) {
  X11WindowCollector collector;
  TestWindow app(dpy_, "app", "WorkApp");
  app.netName("report.txt");
  app.show();
  ASSERT_TRUE(frontAfterMapping(collector, app.id()));
  // Each window's type list, most preferred first. The last is the list Qt gives a
  // frameless tool window such as our tray panel: "normal" comes only as a fallback.
  const std::vector<std::vector<const char*>> typeLists = {
      {"_NET_WM_WINDOW_TYPE_DESKTOP"},
      {"_NET_WM_WINDOW_TYPE_DOCK"},
      {"_NET_WM_WINDOW_TYPE_UTILITY", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
       "_NET_WM_WINDOW_TYPE_NORMAL"},
  };
  for (const auto& types : typeLists) {
    SCOPED_TRACE(types.front());
    TestWindow other(dpy_, "shell", "Shell");
    std::vector<Atom> values;
    for (const char* type : types) values.push_back(XInternAtom(dpy_, type, False));
    XChangeProperty(dpy_, other.id(), XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    other.show();
    XSetInputFocus(dpy_, other.id(), RevertToParent, CurrentTime);
    XSync(dpy_, False);
    std::this_thread::sleep_for(300ms);
    auto s = collector.current();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->appName, "WorkApp");
    EXPECT_EQ(s->windowTitle, "report.txt");
  }
}
