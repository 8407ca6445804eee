// The real app's CPU over fixed windows of time, read from outside (/proc utime + stime of
// the app and of the test environment's X server), in the states a user leaves it in all
// day: recording with the main window in front on the Record page, behind another window,
// minimized, on the Overview page, closed to the tray; not recording in the tray. Also the
// app's memory in the tray and its wake-ups per second, and, apart, the time from launch to
// the first drawn main window and an hour of active use on a text-dense desktop.
//
// TAVRO_BENCH_APPS lists app binaries separated by ':' (default: the one just built), each
// measured in turn in the same run, so a build and an earlier one are compared on equal
// terms. TAVRO_BENCH_WINDOW_S sets each state's window (default 120 s, 4 s under
// TAVRO_BENCH_SMALL); TAVRO_BENCH_ACTIVE_S the active use (default 1200 s, 20 s small).
// TAVRO_BENCH_THREADS=1 also prints each state's busiest threads. The figures are
// reported, never judged here: a loaded machine moves them.
#include <benchmark/benchmark.h>
// Xlib after the benchmark header: its macros would break C++ headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "domain/PngCodec.h"
#include "support/Accessibility.h"
#include "support/RawSqlite.h"
#include "support/RunningApp.h"
#include "support/TempDir.h"
#include "support/XServer.h"

using namespace std::chrono_literals;

namespace {

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

bool small() { return std::getenv("TAVRO_BENCH_SMALL") != nullptr; }

std::chrono::seconds secondsFrom(const char* variable, std::chrono::seconds full,
                                 std::chrono::seconds smallRun) {
  if (const char* value = std::getenv(variable)) {
    try {
      return std::chrono::seconds(std::max(1, std::stoi(value)));
    } catch (const std::exception&) {
    }
  }
  return small() ? smallRun : full;
}

std::chrono::seconds stateWindow() { return secondsFrom("TAVRO_BENCH_WINDOW_S", 120s, 4s); }
std::chrono::seconds activeWindow() { return secondsFrom("TAVRO_BENCH_ACTIVE_S", 1200s, 20s); }

std::vector<std::string> appBinaries() {
  std::vector<std::string> out;
  const char* listed = std::getenv("TAVRO_BENCH_APPS");
  std::stringstream in(listed != nullptr ? std::string(listed) : std::string(TAVRO_APP_BINARY));
  std::string item;
  while (std::getline(in, item, ':')) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

// ---- /proc -------------------------------------------------------------------------------

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// utime + stime of a process or thread, in clock ticks; fields after the command's ")".
double cpuTicks(const std::string& statPath) {
  const std::string stat = readFile(statPath);
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 0; i < 13 && fields >> field; ++i) {
    if (i == 11 || i == 12) ticks += std::stod(field);
  }
  return ticks;
}

std::string commOf(const std::string& dir) {
  std::string name = readFile(dir + "/comm");
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    out.push_back(entry.path().filename().string());
  }
  return out;
}

// Context switches of each thread of a process: each is a wake-up or a preemption.
std::map<std::string, long long> switchesOf(pid_t pid) {
  std::map<std::string, long long> out;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& tid : entriesOf(tasks)) {
    std::string dir = tasks;
    dir.append("/").append(tid);
    std::istringstream status(readFile(dir + "/status"));
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        out[tid] += std::stoll(line.substr(line.find(':') + 1));
      }
    }
  }
  return out;
}

// Switches since `before` of the threads that run now (a thread that ended takes its count
// with it; one that began counts from zero).
long long switchesSince(pid_t pid, const std::map<std::string, long long>& before) {
  long long total = 0;
  for (const auto& [tid, count] : switchesOf(pid)) {
    const auto it = before.find(tid);
    total += count - (it != before.end() ? it->second : 0);
  }
  return total;
}

// CPU ticks per thread name (threads of one name summed; threads that ended are lost).
std::map<std::string, double> threadTicks(pid_t pid) {
  std::map<std::string, double> out;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& tid : entriesOf(tasks)) {
    std::string dir = tasks;
    dir.append("/").append(tid);
    out[commOf(dir)] += cpuTicks(dir + "/stat");
  }
  return out;
}

double kbField(const std::string& path, const std::string& field) {
  std::istringstream in(readFile(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
  }
  return 0;
}

pid_t parentOf(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string state;
  pid_t parent = 0;
  fields >> state >> parent;
  return parent;
}

// The X server of the test environment: a child of the script that started this program,
// so the nearest ancestor with an Xvfb child.
pid_t xServerPid() {
  for (pid_t ancestor = getppid(); ancestor > 1; ancestor = parentOf(ancestor)) {
    for (const auto& entry : entriesOf("/proc")) {
      if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = std::stoi(entry);
      if (parentOf(pid) == ancestor && commOf("/proc/" + entry) == "Xvfb") return pid;
    }
  }
  return 0;
}

struct Usage {
  double appPercent = 0;
  double xPercent = 0;
  double wakeupsPerSecond = 0;
  std::map<std::string, double> threadPercent;
};

// What the app and the X server used over `window`, in percent of one core.
Usage measure(pid_t app, pid_t xServer, std::chrono::seconds window) {
  const auto hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  const std::string appStat = "/proc/" + std::to_string(app) + "/stat";
  const std::string xStat = "/proc/" + std::to_string(xServer) + "/stat";
  const double app0 = cpuTicks(appStat);
  const double x0 = xServer > 0 ? cpuTicks(xStat) : 0;
  const auto switches0 = switchesOf(app);
  const auto threads0 = threadTicks(app);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(window);
  const double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Usage u;
  u.appPercent = 100.0 * (cpuTicks(appStat) - app0) / hz / secs;
  u.xPercent = xServer > 0 ? 100.0 * (cpuTicks(xStat) - x0) / hz / secs : 0;
  u.wakeupsPerSecond = static_cast<double>(switchesSince(app, switches0)) / secs;
  for (const auto& [name, ticks] : threadTicks(app)) {
    const auto before = threads0.find(name);
    const double used = ticks - (before != threads0.end() ? before->second : 0);
    if (used > 0) u.threadPercent[name] = 100.0 * used / hz / secs;
  }
  return u;
}

// ---- The app on the desktop -----------------------------------------------------------------

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return tavro::test::waitUntil(done, limit, 200ms);
}

// Puts the pointer where it covers no control, so no tooltip or hover is left to draw.
void parkPointer() {
  tavro::testsupport::runProgram({"xdotool", "mousemove", "--sync", "2550", "1590"});
}

class App {
 public:
  App(std::string binary, Display* dpy, std::vector<std::string> extraEnv = {})
      : binary_(std::move(binary)), dpy_(dpy) {
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string item(*e);
      if (item.rfind("XDG_DATA_HOME=", 0) == 0 || item.rfind("QT_QUICK_BACKEND=", 0) == 0 ||
          item.rfind("QSG_RHI_BACKEND=", 0) == 0) {
        continue;
      }
      env_.push_back(item);
    }
    env_.push_back("XDG_DATA_HOME=" + home_.path());
    for (auto& e : extraEnv) env_.push_back(std::move(e));
  }
  ~App() { stop(); }
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  bool start() {
    pid_ = tavro::test::spawnProgram({binary_}, env_);
    return pid_ > 0;
  }
  // A second launch, as a user brings the window back without a tray: the first instance
  // shows its window and the second ends.
  void launchAgain() {
    const pid_t again = tavro::test::spawnProgram({binary_}, env_);
    if (again > 0) tavro::testsupport::waitExit(again, 30s);
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!tavro::testsupport::waitExit(pid_, 20s)) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
  }
  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] std::string database() const {
    return home_.path() + "/app.tavro.desktop/tavro-raw.sqlite";
  }
  [[nodiscard]] long long count(const std::string& sql) const {
    try {
      const std::string value = tavro::test::RawSqlite(database()).one(sql);
      return value.empty() ? 0 : std::stoll(value);
    } catch (const std::exception&) {
      return 0;
    }
  }

  // The main window once mapped, 0 before.
  Window mainWindow() {
    if (window_ != 0) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(dpy_, window_, &a) != 0 && a.map_state == IsViewable) {
        return window_;
      }
    }
    window_ = findMapped(DefaultRootWindow(dpy_));
    return window_;
  }

  bool attach() { return a11y_.attach(pid_, 30s); }

  // Clicks the accessible control until `done` holds (a click during layout is lost).
  bool clickUntil(const std::vector<std::string>& roles, const std::string& name,
                  const std::function<bool()>& done, std::chrono::seconds limit) {
    const bool ok = waitFor(
        [&] {
          if (done()) return true;
          for (const auto& role : roles) {
            if (const auto at = a11y_.centreOf(role, name)) {
              tavro::test::clickAt(at->first, at->second);
              break;
            }
          }
          return false;
        },
        limit);
    parkPointer();
    return ok;
  }

  bool startRecording() {
    return clickUntil(
        {"push button"}, "Start recording",
        [&] { return count("SELECT COUNT(*) FROM raw_capture") > 0; }, 60s);
  }
  bool stopRecording() {
    return clickUntil(
        {"push button"}, "Stop recording", [&] { return !recordingShown(); }, 60s);
  }
  bool recordingShown() {
    return !a11y_
                .findAll([](const tavro::test::Accessibility::Node& n) {
                  return n.role == "push button" && n.name == "Stop recording";
                })
                .empty();
  }
  bool showPage(const std::string& name) {
    bool clicked = false;
    clickUntil(
        {"page tab", "list item"}, name, [&] { return std::exchange(clicked, true); }, 30s);
    return clicked;
  }

  // What a window manager's close button sends.
  void closeWindow() {
    const Window w = mainWindow();
    if (w == 0) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, w, False, NoEventMask, &event);
    XFlush(dpy_);
    waitFor([&] { return mainWindow() == 0; }, 10s);
  }
  void minimize() {
    const Window w = mainWindow();
    if (w == 0) return;
    XIconifyWindow(dpy_, w, DefaultScreen(dpy_));
    XFlush(dpy_);
    waitFor([&] { return mainWindow() == 0; }, 10s);
  }
  void activate() {
    Window w = window_;
    if (w == 0) w = mainWindow();
    if (w == 0) return;
    tavro::testsupport::runProgram({"xdotool", "windowactivate", "--sync", std::to_string(w)});
    waitFor([&] { return mainWindow() != 0; }, 10s);
  }

 private:
  Window findMapped(Window w) {
    char* name = nullptr;
    if (XFetchName(dpy_, w, &name) != 0 && name != nullptr) {
      const bool same = std::string(name) == "Tavro";
      XFree(name);
      XWindowAttributes a{};
      if (same && XGetWindowAttributes(dpy_, w, &a) != 0 && a.map_state == IsViewable &&
          a.width > 400) {
        return w;
      }
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(dpy_, w, &root, &parent, &children, &n) != 0) {
      for (unsigned int i = 0; i < n && found == 0; ++i) found = findMapped(children[i]);
      if (children != nullptr) XFree(children);
    }
    return found;
  }

  std::string binary_;
  Display* dpy_;
  tavro::test::TempDir home_;
  std::vector<std::string> env_;
  pid_t pid_ = 0;
  Window window_ = 0;
  tavro::test::Accessibility a11y_;
};

// A plain window of another program over the whole screen, as a window manager shows the
// front one: it hides the app's window completely.
class CoveringWindow {
 public:
  explicit CoveringWindow(Display* dpy) : dpy_(dpy) {
    const int screen = DefaultScreen(dpy);
    window_ = XCreateSimpleWindow(
        dpy, DefaultRootWindow(dpy), 0, 0, static_cast<unsigned>(DisplayWidth(dpy, screen)),
        static_cast<unsigned>(DisplayHeight(dpy, screen)), 0, 0, WhitePixel(dpy, screen));
    XStoreName(dpy, window_, "Cover");
    XMapRaised(dpy, window_);
    XSync(dpy, False);
    tavro::testsupport::runProgram(
        {"xdotool", "windowactivate", "--sync", std::to_string(window_)});
  }
  ~CoveringWindow() {
    XDestroyWindow(dpy_, window_);
    XSync(dpy_, False);
  }
  CoveringWindow(const CoveringWindow&) = delete;
  CoveringWindow& operator=(const CoveringWindow&) = delete;

 private:
  Display* dpy_;
  Window window_ = 0;
};

bool displayPresent(benchmark::State& state) {
  if (std::getenv("DISPLAY") != nullptr) return true;
  state.SkipWithError("needs an X server (run under scripts/with-test-env)");
  return false;
}

struct DesktopAccessibility {
  DesktopAccessibility() { tavro::test::RunningApp::setDesktopAccessibility(true); }
  ~DesktopAccessibility() { tavro::test::RunningApp::setDesktopAccessibility(false); }
  DesktopAccessibility(const DesktopAccessibility&) = delete;
  DesktopAccessibility& operator=(const DesktopAccessibility&) = delete;
};

void report(benchmark::State& state, const std::string& prefix, const Usage& u) {
  // The busiest threads, for a reader who wants to know where the time went.
  if (std::getenv("TAVRO_BENCH_THREADS") != nullptr) {
    std::vector<std::pair<double, std::string>> busy;
    for (const auto& [name, percent] : u.threadPercent) busy.emplace_back(percent, name);
    std::sort(busy.rbegin(), busy.rend());
    std::string line = prefix + ":";
    for (std::size_t i = 0; i < busy.size() && i < 6; ++i) {
      line += " " + busy[i].second + "=" + std::to_string(busy[i].first);
    }
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  state.counters[prefix + "_app_pct"] = u.appPercent;
  state.counters[prefix + "_x_pct"] = u.xPercent;
  state.counters[prefix + "_wakeups_s"] = u.wakeupsPerSecond;
}

// The still desktop: recording on a static screen in each window state, then not recording.
void BM_AppCpu(benchmark::State& state, const std::string& binary) {
  if (!displayPresent(state)) return;
  XSetErrorHandler(ignoreXErrors);
  Display* dpy = XOpenDisplay(nullptr);
  const DesktopAccessibility accessibility;
  const pid_t xServer = xServerPid();
  const auto window = stateWindow();
  std::vector<std::string> env;
  if (state.range(0) == 1) env.emplace_back("QT_QUICK_BACKEND=software");
  for (auto _ : state) {
    App app(binary, dpy, env);
    std::string failed;
    if (!app.start() || !waitFor([&] { return app.mainWindow() != 0; }, 30s) || !app.attach()) {
      failed = "the window did not appear";
    } else if (!app.startRecording()) {
      failed = "recording did not start";
    }
    // The first frame read and its estimate stored, so the measured windows hold only what
    // a still screen costs.
    if (failed.empty() && !waitFor(
                              [&] {
                                return app.count(
                                           "SELECT COUNT(*) FROM screenshot WHERE estimated_at "
                                           "IS NOT NULL") > 0;
                              },
                              120s)) {
      failed = "no frame was read";
    }
    if (!failed.empty()) {
      state.SkipWithError(failed.c_str());
      break;
    }
    // A change of state changes the front window, and the recorder keeps a frame of it at
    // its next look (up to a minute later on a still screen) and reads its text: a second
    // or more of CPU that a still screen does not cost. The full run waits for that look
    // and that reading before it measures; the short run in the test suite only checks
    // that every state can be measured.
    const auto settle = [&](std::chrono::seconds least) {
      std::this_thread::sleep_for(least);
      if (small()) return;
      const long long looks = app.count("SELECT COUNT(*) FROM raw_capture");
      waitFor([&] { return app.count("SELECT COUNT(*) FROM raw_capture") > looks; }, 65s);
      waitFor(
          [&] {
            return app.count("SELECT COUNT(*) FROM screenshot WHERE estimated_at IS NULL") == 0;
          },
          60s);
      std::this_thread::sleep_for(3s);
    };
    settle(10s);
    report(state, "front", measure(app.pid(), xServer, window));
    {
      const CoveringWindow cover(dpy);
      settle(3s);
      report(state, "covered", measure(app.pid(), xServer, window));
    }
    app.activate();
    app.minimize();
    settle(3s);
    report(state, "minimized", measure(app.pid(), xServer, window));
    app.launchAgain();
    waitFor([&] { return app.mainWindow() != 0; }, 30s);
    app.showPage("Overview");
    settle(5s);
    report(state, "overview", measure(app.pid(), xServer, window));
    app.closeWindow();
    settle(5s);
    report(state, "tray", measure(app.pid(), xServer, window));
    const std::string status = "/proc/" + std::to_string(app.pid()) + "/status";
    state.counters["tray_rss_mb"] = kbField(status, "VmRSS") / 1024.0;
    state.counters["tray_pss_mb"] =
        kbField("/proc/" + std::to_string(app.pid()) + "/smaps_rollup", "Pss") / 1024.0;

    // Recording off from the window a second launch brings back, then closed again.
    app.launchAgain();
    waitFor([&] { return app.mainWindow() != 0; }, 30s);
    app.showPage("Record");
    if (!app.stopRecording()) {
      state.SkipWithError("recording did not stop");
      break;
    }
    app.closeWindow();
    // Attribution after the stop runs its course first.
    std::this_thread::sleep_for(15s);
    report(state, "idle", measure(app.pid(), xServer, window));
    state.SetIterationTime(1);
  }
  if (dpy != nullptr) XCloseDisplay(dpy);
}

// ---- Launch ---------------------------------------------------------------------------------

// A small block of the screen at its centre, as the X server shows it now.
std::vector<unsigned long> centreBlock(Display* dpy) {
  const int screen = DefaultScreen(dpy);
  const int x = DisplayWidth(dpy, screen) / 2;
  const int y = DisplayHeight(dpy, screen) / 2;
  std::vector<unsigned long> out;
  XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 16, 16, AllPlanes, ZPixmap);
  if (img == nullptr) return out;
  for (int py = 0; py < 16; ++py) {
    for (int px = 0; px < 16; ++px) out.push_back(XGetPixel(img, px, py));
  }
  XDestroyImage(img);
  return out;
}

// From the launch to the first frame of the main window on the screen: its window mapped
// and the middle of the screen changed from what was there before. A first launch warms
// the caches; the next five are timed on the same data folder, as a user's next launches.
void BM_AppLaunch(benchmark::State& state, const std::string& binary) {
  if (!displayPresent(state)) return;
  XSetErrorHandler(ignoreXErrors);
  Display* dpy = XOpenDisplay(nullptr);
  const DesktopAccessibility accessibility;
  std::vector<std::string> env;
  if (state.range(0) == 1) env.emplace_back("QT_QUICK_BACKEND=software");
  if (state.range(0) == 2) env.emplace_back("QSG_RHI_BACKEND=opengl");
  App app(binary, dpy, env);
  std::vector<double> seconds;
  const int runs = small() ? 1 : 5;
  for (int run = -1; run < runs; ++run) {
    parkPointer();
    std::this_thread::sleep_for(1s);
    const auto before = centreBlock(dpy);
    const auto start = std::chrono::steady_clock::now();
    if (!app.start()) break;
    const bool drawn = tavro::test::waitUntil(
        [&] { return app.mainWindow() != 0 && centreBlock(dpy) != before; }, 60s, 2ms);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    app.stop();
    if (!drawn) {
      state.SkipWithError("the window was not drawn");
      break;
    }
    if (run >= 0) seconds.push_back(took);
  }
  for (auto _ : state) {
    if (seconds.empty()) break;
    std::sort(seconds.begin(), seconds.end());
    state.counters["first_s"] = seconds.front();
    state.counters["median_s"] = seconds[seconds.size() / 2];
    state.counters["last_s"] = seconds.back();
    state.SetIterationTime(seconds[seconds.size() / 2]);
  }
  if (dpy != nullptr) XCloseDisplay(dpy);
}

// ---- Active use ----------------------------------------------------------------------------

// Deterministic lines of everyday desktop text.
std::string textLines(int seed, int lines) {
  static const char* const words[] = {
      "invoice",  "Northwind", "budget",   "review",   "meeting",  "notes",  "quarterly",
      "report",   "draft",     "client",   "project",  "deadline", "Monday", "update",
      "the",      "and",       "for",      "with",     "from",     "design", "release",
      "branch",   "merge",     "request",  "customer", "support",  "ticket", "priority",
      "status",   "payment",   "received", "total",    "hours",    "rate",   "estimate",
      "schedule", "calendar",  "agenda",   "summary",  "server"};
  constexpr int kWords = sizeof(words) / sizeof(words[0]);
  std::uint32_t state = 2463534242U + static_cast<std::uint32_t>(seed) * 7919U;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  std::string text;
  for (int l = 0; l < lines; ++l) {
    const int count = 8 + static_cast<int>(next() % 6);
    for (int w = 0; w < count; ++w) {
      if (w > 0) text += ' ';
      text += next() % 9 == 0 ? std::to_string(next() % 10000) : words[next() % kWords];
    }
    text += '\n';
  }
  return text;
}

// Four windows of another program, each a screen of dense text (four documents side by
// side, at everyday interface sizes), that show what is typed into them.
class TextDesktop {
 public:
  explicit TextDesktop(const std::string& folder) {
    dpy_ = XOpenDisplay(nullptr);
    if (dpy_ == nullptr) return;
    const int screen = DefaultScreen(dpy_);
    const int width = DisplayWidth(dpy_, screen);
    const int height = DisplayHeight(dpy_, screen) - 24;
    const char* const fonts[] = {"DejaVu-Sans", "DejaVu-Sans-Mono", "DejaVu-Serif", "DejaVu-Sans"};
    const int sizes[] = {17, 16, 18, 15};
    const char* const titles[] = {"Invoice 2291 - Mail", "ledger.csv - Editor",
                                  "Quarterly report - Docs", "Ticket 4417 - Tracker"};
    font_ = XLoadQueryFont(dpy_, "fixed");
    for (int w = 0; w < 4; ++w) {
      std::vector<std::string> args = {
          "convert",  "-size", std::to_string(width) + "x" + std::to_string(height),
          "xc:white", "-fill", "black"};
      for (int quarter = 0; quarter < 4; ++quarter) {
        const int font = (w + quarter) % 4;
        args.insert(args.end(), {"-font", fonts[font], "-pointsize", std::to_string(sizes[font])});
        const std::string text = textLines(w * 4 + quarter, 34);
        std::istringstream lines(text);
        std::string line;
        for (int l = 0; std::getline(lines, line); ++l) {
          args.emplace_back("-annotate");
          args.push_back("+" + std::to_string((quarter % 2) * width / 2 + 16) + "+" +
                         std::to_string((quarter / 2) * height / 2 + 28 + l * (sizes[font] + 5)));
          args.push_back(line);
        }
      }
      const std::string file = folder + "/page" + std::to_string(w) + ".png";
      args.push_back(file);
      if (tavro::testsupport::runProgram(args) != 0) return;
      std::ifstream in(file, std::ios::binary);
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
      auto image = tavro::PngCodec::decode(bytes);
      if (!image) return;
      windows_.push_back(makeWindow(*image, titles[w]));
    }
    XSync(dpy_, False);
    thread_ = std::jthread([this](const std::stop_token& stop) { serve(stop); });
  }
  ~TextDesktop() {
    thread_ = {};
    if (dpy_ == nullptr) return;
    for (const auto& w : windows_) {
      XFreePixmap(dpy_, w.pixmap);
      XDestroyWindow(dpy_, w.window);
    }
    if (font_ != nullptr) XFreeFont(dpy_, font_);
    XCloseDisplay(dpy_);
  }
  TextDesktop(const TextDesktop&) = delete;
  TextDesktop& operator=(const TextDesktop&) = delete;

  [[nodiscard]] bool ready() const { return windows_.size() == 4; }
  void bringToFront(std::size_t i) const {
    tavro::testsupport::runProgram(
        {"xdotool", "windowactivate", "--sync", std::to_string(windows_[i % 4].window)});
  }

 private:
  struct Page {
    Window window = 0;
    Pixmap pixmap = 0;
    GC gc = nullptr;
    int width = 0;
    int height = 0;
    int caretX = 24;
    int caretY = 0;
  };

  Page makeWindow(const tavro::RgbaImage& image, const char* title) {
    const int screen = DefaultScreen(dpy_);
    Page page;
    page.width = image.width;
    page.height = image.height;
    page.caretY = image.height - 40;
    page.window = XCreateSimpleWindow(
        dpy_, DefaultRootWindow(dpy_), 0, 24, static_cast<unsigned>(image.width),
        static_cast<unsigned>(image.height), 0, 0, WhitePixel(dpy_, screen));
    XStoreName(dpy_, page.window, title);
    XClassHint hint{const_cast<char*>("notes"), const_cast<char*>("Notes")};
    XSetClassHint(dpy_, page.window, &hint);
    XWMHints wm{};
    wm.flags = InputHint;
    wm.input = True;
    XSetWMHints(dpy_, page.window, &wm);
    const long pid = getpid();
    XChangeProperty(dpy_, page.window, XInternAtom(dpy_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(dpy_, page.window, ExposureMask | KeyPressMask);
    page.pixmap = XCreatePixmap(dpy_, page.window, static_cast<unsigned>(image.width),
                                static_cast<unsigned>(image.height),
                                static_cast<unsigned>(DefaultDepth(dpy_, screen)));
    page.gc = XCreateGC(dpy_, page.pixmap, 0, nullptr);
    if (font_ != nullptr) XSetFont(dpy_, page.gc, font_->fid);
    // The pixels in the X server's order: blue, green, red, pad.
    std::vector<char> bgrx(image.pixels.size());
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
      bgrx[i] = static_cast<char>(image.pixels[i + 2]);
      bgrx[i + 1] = static_cast<char>(image.pixels[i + 1]);
      bgrx[i + 2] = static_cast<char>(image.pixels[i]);
      bgrx[i + 3] = 0;
    }
    XImage* ximage = XCreateImage(dpy_, DefaultVisual(dpy_, screen), 24, ZPixmap, 0, bgrx.data(),
                                  static_cast<unsigned>(image.width),
                                  static_cast<unsigned>(image.height), 32, image.width * 4);
    XPutImage(dpy_, page.pixmap, page.gc, ximage, 0, 0, 0, 0, static_cast<unsigned>(image.width),
              static_cast<unsigned>(image.height));
    ximage->data = nullptr;
    XDestroyImage(ximage);
    XMapWindow(dpy_, page.window);
    return page;
  }

  void serve(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      while (XPending(dpy_) > 0) {
        XEvent event;
        XNextEvent(dpy_, &event);
        for (auto& page : windows_) {
          if (event.xany.window != page.window) continue;
          if (event.type == KeyPress) {
            char typed[8] = {};
            KeySym sym = 0;
            const int n = XLookupString(&event.xkey, typed, sizeof typed, &sym, nullptr);
            if (n > 0) {
              XDrawString(dpy_, page.pixmap, page.gc, page.caretX, page.caretY, typed, n);
              page.caretX += 6 * n;
              if (page.caretX > page.width - 40) {
                page.caretX = 24;
                page.caretY = page.caretY > page.height / 2 ? page.caretY - 14 : page.height - 40;
              }
            }
          }
          XCopyArea(dpy_, page.pixmap, page.window, page.gc, 0, 0,
                    static_cast<unsigned>(page.width), static_cast<unsigned>(page.height), 0, 0);
        }
      }
      XFlush(dpy_);
      std::this_thread::sleep_for(20ms);
    }
  }

  Display* dpy_ = nullptr;
  XFontStruct* font_ = nullptr;
  std::vector<Page> windows_;
  std::jthread thread_;
};

// An hour of work in other programs while the app records with its window closed: the
// front window changes every 30 s among four text-dense windows, and a sentence is typed
// into the front one in between. The app's CPU and each of its busy threads' share.
void BM_AppActiveUse(benchmark::State& state, const std::string& binary) {
  if (!displayPresent(state)) return;
  XSetErrorHandler(ignoreXErrors);
  Display* dpy = XOpenDisplay(nullptr);
  const DesktopAccessibility accessibility;
  const pid_t xServer = xServerPid();
  const auto window = activeWindow();
  for (auto _ : state) {
    App app(binary, dpy);
    const tavro::test::TempDir pages;
    std::string failed;
    if (!app.start() || !waitFor([&] { return app.mainWindow() != 0; }, 30s) || !app.attach()) {
      failed = "the window did not appear";
    } else if (!app.startRecording()) {
      failed = "recording did not start";
    }
    if (!failed.empty()) {
      state.SkipWithError(failed.c_str());
      break;
    }
    app.closeWindow();
    const TextDesktop desktop(pages.path());
    if (!desktop.ready()) {
      state.SkipWithError("the text windows could not be made (ImageMagick?)");
      break;
    }
    // The user's script runs beside the measurement.
    std::jthread user([&desktop](const std::stop_token& stop) {
      std::mutex mutex;
      std::condition_variable_any wake;
      std::unique_lock lock(mutex);
      for (std::size_t change = 0; !stop.stop_requested(); ++change) {
        desktop.bringToFront(change);
        const auto next = std::chrono::steady_clock::now() + 30s;
        if (wake.wait_for(lock, stop, 5s, [] { return false; }) || stop.stop_requested()) break;
        tavro::testsupport::runProgram(
            {"xdotool", "type", "--delay", "140", textLines(static_cast<int>(change), 1)});
        wake.wait_until(lock, stop, next, [] { return false; });
      }
    });
    const long long frames0 = app.count("SELECT COUNT(*) FROM screenshot");
    const long long looks0 = app.count("SELECT COUNT(*) FROM raw_capture");
    const Usage u = measure(app.pid(), xServer, window);
    user.request_stop();
    user.join();
    report(state, "active", u);
    const auto share = [&](const std::string& thread) {
      const auto it = u.threadPercent.find(thread);
      return it != u.threadPercent.end() ? it->second : 0.0;
    };
    state.counters["recognition_pct"] = share("tavro-estimate");
    state.counters["capture_pct"] = share("tavro-capture");
    state.counters["summary_pct"] = share("tavro-summary") + share("tavro-narrative");
    state.counters["frames"] =
        static_cast<double>(app.count("SELECT COUNT(*) FROM screenshot") - frames0);
    state.counters["looks"] =
        static_cast<double>(app.count("SELECT COUNT(*) FROM raw_capture") - looks0);
    // Frames not yet read at the end: reading runs only on an idle processor, and on a busy
    // machine its CPU falls outside the window instead of being saved.
    state.counters["unread"] = static_cast<double>(
        app.count("SELECT COUNT(*) FROM screenshot WHERE estimated_at IS NULL"));
    state.SetIterationTime(1);
  }
  if (dpy != nullptr) XCloseDisplay(dpy);
}

[[maybe_unused]] const int registered = [] {
  // Kind by kind, each binary in turn, so the figures to compare come out side by side.
  const auto apps = appBinaries();
  const auto label = [](const std::string& binary) {
    return std::filesystem::path(binary).filename().string();
  };
  for (const auto& binary : apps) {
    // Argument 0: the renderer the app picks; 1: Qt Quick's software renderer.
    auto* cpu =
        benchmark::RegisterBenchmark(("BM_AppCpu/" + label(binary)).c_str(),
                                     [binary](benchmark::State& s) { BM_AppCpu(s, binary); });
    // The short run in the test suite only shows that the benchmark still works.
    cpu->Arg(0);
    if (!small()) cpu->Arg(1);
    cpu->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
  }
  for (const auto& binary : apps) {
    // Argument 0: the renderer the app picks; 1: Qt Quick's software renderer; 2: OpenGL.
    auto* launch =
        benchmark::RegisterBenchmark(("BM_AppLaunch/" + label(binary)).c_str(),
                                     [binary](benchmark::State& s) { BM_AppLaunch(s, binary); });
    launch->Arg(0);
    if (!small()) launch->Arg(1)->Arg(2);
    launch->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
  }
  for (const auto& binary : apps) {
    benchmark::RegisterBenchmark(("BM_AppActiveUse/" + label(binary)).c_str(),
                                 [binary](benchmark::State& s) { BM_AppActiveUse(s, binary); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  return 0;
}();

}  // namespace
