#include <gtest/gtest.h>
// GIO (for a bus peer) before Xlib too.
#include "support/SilentBusPeer.h"
// Accessibility (glib) before Xlib too.
#include "support/Accessibility.h"
// Xlib after gtest: its macros (None, Bool) break gtest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/RawSqlite.h"
#include "support/RunningApp.h"
#include "support/TempDir.h"
#include "support/XServer.h"

namespace {

using namespace std::chrono_literals;

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// The environment of this test, with a private data folder and without OMP_THREAD_LIMIT,
// so the app has to re-execute itself to set it.
std::vector<std::string> appEnvironment(const std::string& dataHome) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string item(*e);
    if (item.rfind("OMP_THREAD_LIMIT=", 0) == 0 || item.rfind("XDG_DATA_HOME=", 0) == 0) continue;
    env.push_back(item);
  }
  env.push_back("XDG_DATA_HOME=" + dataHome);
  return env;
}

// Ends a launched app when a test stops early, so no instance outlives its test.
struct Reaper {
  std::vector<pid_t> pids;
  ~Reaper() {
    for (pid_t pid : pids) {
      if (kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
  }
};

pid_t launch(const std::vector<std::string>& env) {
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(TAVRO_APP_BINARY), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, TAVRO_APP_BINARY, nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

using tavro::testsupport::waitExit;

std::string windowName(Display* dpy, Window w) {
  const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  for (Atom property : {netName, static_cast<Atom>(XA_WM_NAME)}) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, property, 0, 1024, False,
                           property == netName ? utf8 : AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
      std::string name(reinterpret_cast<char*>(data), count);
      XFree(data);
      if (!name.empty()) return name;
    }
  }
  return {};
}

long windowPid(Display* dpy, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (count == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

bool isNormalWindow(Display* dpy, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool normal = false;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), 0, 16, False,
                         XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // The first type is the preferred one: the tray icon's window lists NORMAL second.
    const Atom wanted = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    normal = count > 0 && reinterpret_cast<Atom*>(data)[0] == wanted;
    XFree(data);
  }
  return normal;
}

// Mapped normal windows (not the tray icon or Qt's helper windows) titled `title` that
// belong to `pid`, anywhere in the window tree.
int countWindows(Display* dpy, Window w, const std::string& title, pid_t pid) {
  int found = 0;
  XWindowAttributes attrs;
  if (XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state == IsViewable &&
      windowName(dpy, w) == title && windowPid(dpy, w) == pid && isNormalWindow(dpy, w)) {
    ++found;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n; ++i) found += countWindows(dpy, children[i], title, pid);
    if (children != nullptr) XFree(children);
  }
  return found;
}

Window findWindow(Display* dpy, Window w, const std::string& title, pid_t pid) {
  if (countWindows(dpy, w, title, pid) == 0) return 0;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  Window found = w;
  if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n; ++i) {
      if (countWindows(dpy, children[i], title, pid) > 0) {
        found = findWindow(dpy, children[i], title, pid);
        break;
      }
    }
    if (children != nullptr) XFree(children);
  }
  return found;
}

int waitForWindows(Display* dpy, pid_t pid, int wanted, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int n = 0;
  while (std::chrono::steady_clock::now() < end) {
    n = countWindows(dpy, DefaultRootWindow(dpy), "Tavro", pid);
    if (n == wanted) return n;
    std::this_thread::sleep_for(50ms);
  }
  return n;
}

std::string processEnvironment(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Each test runs the real app on a private data folder and watches its windows over X11;
// every instance it launched is gone when the test ends.
class AppLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the test environment's X server";
    XSetErrorHandler(ignoreXErrors);
    dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    env = appEnvironment(dataHome.path());
  }
  void TearDown() override {
    if (dpy != nullptr) XCloseDisplay(dpy);
  }

  pid_t start() {
    const pid_t pid = launch(env);
    if (pid > 0) reaper.pids.push_back(pid);
    return pid;
  }

  Display* dpy = nullptr;
  tavro::test::TempDir dataHome;
  std::vector<std::string> env;
  Reaper reaper;
};

}  // namespace

TEST_F(AppLaunch, ShowsTheWindowKeepsOneInstanceAndQuits) {
  const pid_t first = start();
  ASSERT_GT(first, 0);
  EXPECT_EQ(waitForWindows(dpy, first, 1, 20s), 1) << "no window titled Tavro appeared";

  // It restarted itself with the OCR thread limit, under the same process id.
  EXPECT_NE(processEnvironment(first).find(std::string("OMP_THREAD_LIMIT=1") + '\0'),
            std::string::npos);
  const std::string folder = dataHome.path() + "/app.tavro.desktop";
  EXPECT_TRUE(std::filesystem::exists(folder + "/tavro-raw.sqlite"));
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  const pid_t second = start();
  ASSERT_GT(second, 0);
  EXPECT_EQ(waitExit(second, 15s), std::optional<int>(0)) << "the second launch kept running";
  EXPECT_EQ(waitExit(first, 0ms), std::nullopt) << "the first instance ended";
  EXPECT_EQ(waitForWindows(dpy, first, 1, 2s), 1);

  kill(first, SIGTERM);
  const auto status = waitExit(first, 15s);
  if (!status) kill(first, SIGKILL);
  EXPECT_EQ(status, std::optional<int>(0));
  EXPECT_EQ(waitForWindows(dpy, first, 0, 5s), 0);
}

TEST_F(AppLaunch, ClosingTheWindowKeepsTheAppRunning) {
  // The grant that opens the window on the workspace, whose controls the test finds.
  ASSERT_TRUE(tavro::test::RunningApp::setDesktopAccessibility(true));
  struct Restore {
    ~Restore() { tavro::test::RunningApp::setDesktopAccessibility(false); }
  } restore;
  const pid_t app = start();
  ASSERT_GT(app, 0);
  ASSERT_EQ(waitForWindows(dpy, app, 1, 20s), 1);

  // Close the window as a window manager's close button does: WM_DELETE_WINDOW.
  const Window window = findWindow(dpy, DefaultRootWindow(dpy), "Tavro", app);
  ASSERT_NE(window, 0u);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, window, False, NoEventMask, &event);
  XFlush(dpy);
  EXPECT_EQ(waitForWindows(dpy, app, 0, 5s), 0);
  EXPECT_EQ(waitExit(app, 1s), std::nullopt) << "closing the window quit the app";

  // A new launch brings the window back, built anew with its controls; twice, as the
  // window closed to the tray goes whole each time.
  for (int open = 0; open < 2; ++open) {
    const pid_t again = start();
    EXPECT_EQ(waitExit(again, 15s), std::optional<int>(0));
    EXPECT_EQ(waitForWindows(dpy, app, 1, 10s), 1);
    tavro::test::Accessibility a11y;
    ASSERT_TRUE(a11y.attach(app, 20s));
    EXPECT_TRUE(a11y.waitFor("push button", "Start recording", nullptr, 20s)) << "open " << open;
    if (open == 0) {
      const Window reopened = findWindow(dpy, DefaultRootWindow(dpy), "Tavro", app);
      event.xclient.window = reopened;
      XSendEvent(dpy, reopened, False, NoEventMask, &event);
      XFlush(dpy);
      EXPECT_EQ(waitForWindows(dpy, app, 0, 5s), 0);
    }
  }

  kill(app, SIGTERM);
  if (!waitExit(app, 15s)) kill(app, SIGKILL);
}

TEST_F(AppLaunch, WindowClassMatchesTheLauncherEntry) {
  // Docks match a window to its launcher by WM_CLASS and the entry's StartupWMClass.
  std::ifstream entry(TAVRO_DESKTOP_FILE);
  std::string line, wmClass;
  while (std::getline(entry, line)) {
    if (line.rfind("StartupWMClass=", 0) == 0) wmClass = line.substr(15);
  }
  ASSERT_FALSE(wmClass.empty()) << "no StartupWMClass in " << TAVRO_DESKTOP_FILE;

  const pid_t app = start();
  ASSERT_GT(app, 0);
  ASSERT_EQ(waitForWindows(dpy, app, 1, 20s), 1);
  const Window window = findWindow(dpy, DefaultRootWindow(dpy), "Tavro", app);
  ASSERT_NE(window, 0u);

  const std::string command = "xprop -id " + std::to_string(window) + " WM_CLASS";
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
  }
  // WM_CLASS(STRING) = "instance", "class"
  const auto comma = output.rfind(", \"");
  ASSERT_NE(comma, std::string::npos) << output;
  const std::string cls = output.substr(comma + 3, output.rfind('"') - comma - 3);
  EXPECT_EQ(cls, wmClass) << output;

  kill(app, SIGTERM);
  if (!waitExit(app, 15s)) kill(app, SIGKILL);
}

// A Secret Service that never answers (an unlock prompt nobody answers looks the same to
// the app): the key look-up at launch and the summary of the Record page, which reads the
// user's own key, wait on it; a quit gives them up and ends within moments.
TEST_F(AppLaunch, QuitsWithoutWaitingForAKeyringThatNeverAnswers) {
  // A first run makes the database; the user has chosen their own key for the model.
  const pid_t first = start();
  ASSERT_GT(first, 0);
  ASSERT_EQ(waitForWindows(dpy, first, 1, 20s), 1);
  kill(first, SIGTERM);
  ASSERT_EQ(waitExit(first, 15s), std::optional<int>(0));
  tavro::test::RawSqlite(dataHome.path() + "/app.tavro.desktop/tavro-raw.sqlite")
      .exec("INSERT OR REPLACE INTO setting (key, value) VALUES ('provider_mode', 'byo_key')");

  tavro::test::SilentBusPeer keyring;
  ASSERT_TRUE(keyring.owned());
  env.push_back("SECRET_SERVICE_BUS_NAME=" + keyring.name());
  const pid_t app = start();
  ASSERT_GT(app, 0);
  ASSERT_EQ(waitForWindows(dpy, app, 1, 20s), 1);
  for (int i = 0; i < 200 && keyring.swallowed() == 0; ++i) std::this_thread::sleep_for(100ms);
  ASSERT_GT(keyring.swallowed(), 0) << "the app never asked the keyring";
  // Time for the Record page's summary to reach the keyring too.
  std::this_thread::sleep_for(1s);

  const auto asked = std::chrono::steady_clock::now();
  kill(app, SIGTERM);
  const auto status = waitExit(app, 30s);
  const auto took = std::chrono::steady_clock::now() - asked;
  EXPECT_EQ(status, std::optional<int>(0));
  EXPECT_LT(took, 8s) << "the quit took "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                      << " ms";
}
