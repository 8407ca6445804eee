// The real app's CPU while another program holds its database, side by side with the same
// stretch of time just before, when nothing holds it: recording, main window in front on
// the Record page, a still screen. The holder is a second connection in an exclusive
// transaction, as `sqlite3 tavro-raw.sqlite 'BEGIN EXCLUSIVE;' '.shell sleep 60'` holds it.
// Figures: seconds of CPU (user + system, from /proc) over each stretch. On a still screen
// the app stores no look in either stretch; that looks of a hold are kept is the app
// tests' to show.
#include <benchmark/benchmark.h>
// Xlib after the benchmark header: its macros would break C++ headers.
#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Accessibility.h"
#include "support/RawSqlite.h"
#include "support/RunningApp.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;

namespace {

// User plus system CPU of a process (or of one of its threads, "<pid>/task/<tid>") so far,
// in seconds.
double cpuSeconds(const std::string& proc) {
  std::ifstream in("/proc/" + proc + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold spaces: the fields are counted from its closing parenthesis.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long utime = 0;
  long long stime = 0;
  // After the name: state is field 3, utime 14 and stime 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double cpuSeconds(pid_t pid) { return cpuSeconds(std::to_string(pid)); }

// CPU seconds so far of the app's threads by name, the digits that tell a pool's threads
// apart dropped: the core's loops are "tavro-capture", "tavro-estimate", ...
std::map<std::string, double> cpuByThread(pid_t pid) {
  std::map<std::string, double> out;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream commFile(task.path() / "comm");
    std::string name;
    std::getline(commFile, name);
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())) != 0) {
      name.pop_back();
    }
    out[name] += cpuSeconds(std::to_string(pid) + "/task/" + task.path().filename().string());
  }
  return out;
}

// What each thread name used between two readings, largest first, as "name=seconds ...".
std::string threadUse(const std::map<std::string, double>& before,
                      const std::map<std::string, double>& after, double* loops) {
  std::vector<std::pair<double, std::string>> used;
  *loops = 0;
  for (const auto& [name, seconds] : after) {
    const auto it = before.find(name);
    const double delta = seconds - (it == before.end() ? 0.0 : it->second);
    if (name.rfind("tavro-", 0) == 0) *loops += delta;
    if (delta >= 0.01) used.emplace_back(delta, name);
  }
  std::sort(used.rbegin(), used.rend());
  std::ostringstream text;
  for (const auto& [seconds, name] : used) text << name << "=" << seconds << " ";
  return text.str();
}

long long countIn(const std::string& db, const std::string& sql) {
  try {
    return std::stoll(tavro::test::RawSqlite(db).query(sql).at(0));
  } catch (const std::exception&) {
    return 0LL;
  }
}

void BM_AppWhileItsDatabaseIsHeld(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs an X server (run under scripts/with-test-env)");
    return;
  }
  const auto stretch = std::getenv("TAVRO_BENCH_SMALL") != nullptr ? 5s : 20s;
  tavro::test::RunningApp::setDesktopAccessibility(true);
  struct Restore {
    ~Restore() { tavro::test::RunningApp::setDesktopAccessibility(false); }
  } restore;
  // Argument 1: the build named by TAVRO_BENCH_BASELINE_APP (an earlier one), in the same
  // run and on the same desktop.
  const char* baseline = std::getenv("TAVRO_BENCH_BASELINE_APP");
  const bool ofBaseline = state.range(0) == 1;
  if (ofBaseline && baseline == nullptr) {
    state.SkipWithError("no baseline build (TAVRO_BENCH_BASELINE_APP)");
    return;
  }
  const std::string binary =
      ofBaseline && baseline != nullptr ? std::string(baseline) : std::string(TAVRO_APP_BINARY);
  for (auto _ : state) {
    tavro::test::RunningApp app;
    if (!app.start(binary)) {
      state.SkipWithError("could not start the app");
      break;
    }
    const std::string db = app.database();
    tavro::test::Accessibility a11y;
    const bool recording =
        a11y.attach(app.pid(), 30s) &&
        tavro::test::waitUntil(
            [&] {
              if (countIn(db, "SELECT COUNT(*) FROM raw_capture") > 0) return true;
              if (const auto at = a11y.centreOf("push button", "Start recording")) {
                tavro::test::clickAt(at->first, at->second);
              }
              return false;
            },
            30s, 500ms);
    // The first frame read, so the recogniser is loaded and idle before the figures.
    const bool read =
        recording &&
        tavro::test::waitUntil(
            [&] {
              return countIn(db, "SELECT COUNT(*) FROM screenshot WHERE ocr_text IS NOT NULL") > 0;
            },
            90s, 500ms);
    if (!read) {
      state.SkipWithError(recording ? "no frame was read" : "recording did not start");
      break;
    }
    std::this_thread::sleep_for(5s);

    const double freeStart = cpuSeconds(app.pid());
    const auto freeThreads = cpuByThread(app.pid());
    std::this_thread::sleep_for(stretch);
    const double freeCpu = cpuSeconds(app.pid()) - freeStart;
    double freeLoops = 0;
    const std::string freeUse = threadUse(freeThreads, cpuByThread(app.pid()), &freeLoops);

    double heldCpu = 0;
    double heldLoops = 0;
    std::string heldUse;
    {
      tavro::test::RawSqlite holder(db);
      holder.exec("BEGIN EXCLUSIVE");
      const double heldStart = cpuSeconds(app.pid());
      const auto heldThreads = cpuByThread(app.pid());
      std::this_thread::sleep_for(stretch);
      heldCpu = cpuSeconds(app.pid()) - heldStart;
      heldUse = threadUse(heldThreads, cpuByThread(app.pid()), &heldLoops);
      holder.exec("COMMIT");
    }
    std::fprintf(stderr, "%s: free: %s\n%s: held: %s\n", binary.c_str(), freeUse.c_str(),
                 binary.c_str(), heldUse.c_str());

    state.counters["stretch_s"] = static_cast<double>(stretch.count());
    state.counters["cpu_s_free"] = freeCpu;
    state.counters["cpu_s_held"] = heldCpu;
    // The core's own threads (capture, estimation, live loops): waiting costs them nothing.
    state.counters["loops_cpu_s_free"] = freeLoops;
    state.counters["loops_cpu_s_held"] = heldLoops;
    state.SetIterationTime(1);
  }
}
// Argument 0: this build; 1: the baseline build, when one is named.
BENCHMARK(BM_AppWhileItsDatabaseIsHeld)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1);

}  // namespace
