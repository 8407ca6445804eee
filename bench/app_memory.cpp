// Resident memory of the real app on the test environment's X server, with desktop
// accessibility on so it opens on the Record page and the benchmark can find its controls:
// - while it records with its window closed (tray only), after its first frame was read,
//   so the OCR engine is loaded; recording is switched on by clicking the start button
//   where the accessibility bus puts it, and the window is closed as a window manager's
//   close button does;
// - while it records with its main window open on a year of recording that ends today,
//   after every page of the sidebar was shown once.
#include <benchmark/benchmark.h>
// Xlib after the benchmark header: its macros would break C++ headers.
#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/UIFormat.h"
#include "gen/YearData.h"
#include "support/Accessibility.h"
#include "support/RawSqlite.h"
#include "support/RunningApp.h"
#include "support/TempDir.h"
#include "support/XServer.h"

using namespace std::chrono_literals;

namespace {

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Kilobytes of a field of /proc/<pid>/status ("VmRSS", "VmHWM").
double statusKb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
  }
  return 0;
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

// The environment of the app: this one's, with its own data folder and, when `software`,
// Qt Quick's software renderer instead of the one Qt picks.
std::vector<std::string> appEnvironment(const std::string& dataHome, bool software) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("XDG_DATA_HOME=", 0) != 0 && entry.rfind("QT_QUICK_BACKEND=", 0) != 0) {
      env.push_back(entry);
    }
  }
  env.push_back("XDG_DATA_HOME=" + dataHome);
  if (software) env.emplace_back("QT_QUICK_BACKEND=software");
  return env;
}

pid_t spawnApp(std::vector<std::string> env) {
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string binary = TAVRO_APP_BINARY;
  char* argv[] = {binary.data(), nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : 0;
}

// Clicks the accessible control of `role` and `name` until `done` holds: a click that
// lands while the window is still being laid out is lost, so it is clicked again while the
// control is there. False when `done` did not come within the limit.
bool clickUntil(tavro::test::Accessibility& a11y, const std::string& role, const std::string& name,
                const std::function<bool()>& done, std::chrono::seconds limit) {
  return waitFor(
      [&] {
        if (done()) return true;
        const auto at = a11y.centreOf(role, name);
        if (at) tavro::test::clickAt(at->first, at->second);
        return false;
      },
      limit);
}

// The first field of the first row a query returns as a number; 0 when it cannot be read.
long long countIn(const std::string& db, const std::string& sql) {
  try {
    return std::stoll(tavro::test::RawSqlite(db).query(sql).at(0));
  } catch (const std::exception&) {
    return 0LL;
  }
}

// False, with the reason given to the benchmark, when there is no X server to run on.
bool displayPresent(benchmark::State& state) {
  if (std::getenv("DISPLAY") != nullptr) return true;
  state.SkipWithError("needs an X server (run under scripts/with-test-env)");
  return false;
}

void BM_AppRecordingWindowClosed(benchmark::State& state) {
  if (!displayPresent(state)) return;
  XSetErrorHandler(ignoreXErrors);
  Display* dpy = XOpenDisplay(nullptr);
  // The session bus outlives the benchmark: accessibility goes off again afterwards.
  tavro::test::RunningApp::setDesktopAccessibility(true);
  struct Restore {
    ~Restore() { tavro::test::RunningApp::setDesktopAccessibility(false); }
  } restore;
  for (auto _ : state) {
    tavro::test::TempDir home;
    // Without a graphics card Qt Quick draws through Mesa's software OpenGL, whose shader
    // compiler stays mapped and resident (about sixty megabytes) after the window closed;
    // the second run uses Qt's own software renderer.
    const pid_t pid = spawnApp(appEnvironment(home.path(), state.range(0) == 1));
    if (pid == 0) {
      state.SkipWithError("could not start the app");
      break;
    }
    const std::string db = home.path() + "/app.tavro.desktop/tavro-raw.sqlite";
    Window window = 0;
    const bool shown = waitFor(
        [&] {
          return (window = tavro::test::RunningApp::findByName(dpy, DefaultRootWindow(dpy),
                                                               "Tavro")) != 0;
        },
        30s);
    // Recording on from the Record page's start button.
    tavro::test::Accessibility a11y;
    const bool recording =
        shown && a11y.attach(pid, 30s) &&
        clickUntil(
            a11y, "push button", "Start recording",
            [&] { return countIn(db, "SELECT COUNT(*) FROM raw_capture") > 0; }, 30s);
    if (recording) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(dpy, window, False, NoEventMask, &event);
      XFlush(dpy);
    }
    const bool read =
        recording &&
        waitFor(
            [&] {
              return countIn(db, "SELECT COUNT(*) FROM screenshot WHERE ocr_text IS NOT NULL") > 0;
            },
            90s);
    // Let the loops go through a few more looks with the window closed.
    if (read) std::this_thread::sleep_for(15s);
    state.counters["rss_mb"] = statusKb(pid, "VmRSS") / 1024.0;
    state.counters["peak_rss_mb"] = statusKb(pid, "VmHWM") / 1024.0;
    state.counters["frames_read"] = static_cast<double>(
        countIn(db, "SELECT COUNT(*) FROM screenshot WHERE ocr_text IS NOT NULL"));
    state.SetIterationTime(1);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!shown || !recording || !read) {
      state.SkipWithError(!shown       ? "the window did not appear"
                          : !recording ? "recording did not start"
                                       : "no frame was read");
    }
  }
  if (dpy != nullptr) XCloseDisplay(dpy);
}
// Argument 0: the renderer Qt picks; 1: Qt Quick's software renderer.
BENCHMARK(BM_AppRecordingWindowClosed)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1);

void BM_AppRecordingWindowOpenOnAYear(benchmark::State& state) {
  if (!displayPresent(state)) return;
  tavro::test::RunningApp::setDesktopAccessibility(true);
  struct Restore {
    ~Restore() { tavro::test::RunningApp::setDesktopAccessibility(false); }
  } restore;
  // A year whose last day is today, as the pages show the current year; under the test
  // harness a week stands in for it.
  tavro::test::TempDir home;
  const std::string dataDir = home.path() + "/app.tavro.desktop";
  std::filesystem::create_directories(dataDir);
  tavro::bench::YearOptions options;
  if (std::getenv("TAVRO_BENCH_SMALL") != nullptr) {
    options.days = 7;
    options.frames = 2'000;
    options.captures = 5'000;
    options.ocrBytes = 512;
  }
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  options.startMs =
      tavro::UIFormat::startOfDayMs(now) - static_cast<int64_t>(options.days - 1) * 86'400'000;
  tavro::bench::generateYear(dataDir + "/tavro-raw.sqlite", options);
  const std::vector<std::string> pages{
      "Overview",    "Clients & Projects", "Invoices",    "Reports", "Context",
      "AI Provider", "Integrations",       "Network Log", "History", "Record"};
  for (auto _ : state) {
    const pid_t pid = spawnApp(appEnvironment(home.path(), state.range(0) == 1));
    if (pid == 0) {
      state.SkipWithError("could not start the app");
      break;
    }
    tavro::test::Accessibility a11y;
    auto press = [&](const std::string& name) {
      return waitFor(
          [&] {
            const auto at = a11y.centreOf("list item", name);
            return at && tavro::test::clickAt(at->first, at->second);
          },
          30s);
    };
    bool shown = a11y.attach(pid, 30s);
    // Recording on from the Record page, where the app opens, until a frame of its own is
    // read; then every page, and back to the live Record page.
    const std::string db = dataDir + "/tavro-raw.sqlite";
    const std::string ownFramesRead =
        "SELECT COUNT(*) FROM screenshot WHERE ocr_text IS NOT NULL AND id > " +
        std::to_string(countIn(db, "SELECT MAX(id) FROM screenshot"));
    const bool recording = shown && clickUntil(
                                        a11y, "push button", "Start recording",
                                        [&] { return countIn(db, ownFramesRead) > 0; }, 90s);
    shown = shown && recording;
    // Each page long enough to read its year and draw it.
    const auto dwell = std::getenv("TAVRO_BENCH_SMALL") != nullptr ? 500ms : 3000ms;
    for (const std::string& page : pages) {
      if (!shown) break;
      shown = press(page);
      std::this_thread::sleep_for(dwell);
    }
    state.counters["rss_mb"] = statusKb(pid, "VmRSS") / 1024.0;
    state.counters["peak_rss_mb"] = statusKb(pid, "VmHWM") / 1024.0;
    state.SetIterationTime(1);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!shown) {
      state.SkipWithError(!recording ? "recording did not start"
                                     : "a page of the sidebar could not be chosen");
    }
  }
}
// Argument 0: the renderer Qt picks; 1: Qt Quick's software renderer.
BENCHMARK(BM_AppRecordingWindowOpenOnAYear)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1);

}  // namespace
