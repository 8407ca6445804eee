// The main window on a year of recording that ends today (the pages show the current
// year), drawn by Qt Quick's software renderer as on a machine without a graphics card:
// for each sidebar page, the time from choosing it to its first drawn frame (the page
// built, laid out and drawn once), and to the last frame before the window went quiet for
// half a second (its data read off the GUI thread and shown, and the transitions of the
// sidebar and scroll bars run out). The app's own window, bridge and core, with the
// platform's capture left out: nothing records.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/AppCoreBridge.h"
#include "app/TavroApp.h"
#include "core/AppCore.h"
#include "core/UIFormat.h"
#include "gen/YearData.h"
#include "seams/SystemClock.h"
#include "seams/SystemSleeper.h"
#include "support/FakePlatform.h"

Q_IMPORT_QML_PLUGIN(TavroPlugin)
Q_IMPORT_QML_PLUGIN(Tavro_DesignPlugin)

namespace {

using namespace tavro;
using namespace std::chrono_literals;

constexpr int64_t kDayMs = 86'400'000;

// Runs the event loop until the condition holds; false after the limit.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < limit.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (done()) return true;
  }
  return done();
}

QQuickItem* findByClass(QQuickItem* item, const char* prefix) {
  if (item == nullptr) return nullptr;
  if (std::string(item->metaObject()->className()).rfind(prefix, 0) == 0) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findByClass(child, prefix)) return found;
  }
  return nullptr;
}

// The app on a generated year, built once for every page's run.
struct Window {
  std::string folder;
  bench::YearData data;
  std::unique_ptr<AppCore> core;
  std::unique_ptr<AppCoreBridge> bridge;
  std::unique_ptr<TavroApp> app;
  QQuickItem* workspace = nullptr;

  Window() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-bench.XXXXXX").string();
    folder = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string(".");
    const std::string dataDir = folder + "/data";
    std::filesystem::create_directories(dataDir);
    // A year whose last day is today. Under the test harness a week stands in for it.
    bench::YearOptions options;
    if (std::getenv("TAVRO_BENCH_SMALL") != nullptr) {
      options.days = 7;
      options.frames = 2'000;
      options.captures = 5'000;
      options.ocrBytes = 512;
    }
    const int64_t now = SystemClock().nowMs();
    options.startMs = UIFormat::startOfDayMs(now) - (options.days - 1) * kDayMs;
    data = bench::generateYear(dataDir + "/tavro-raw.sqlite", options);
    std::fprintf(stderr, "generated %lld frames over %d days\n",
                 static_cast<long long>(data.frames), options.days);
    core = std::make_unique<AppCore>(AppCoreParts{
        .dataDir = dataDir,
        .mainThread =
            [](std::function<void()> fn) {
              QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
            },
        .clock = std::make_shared<SystemClock>(),
        .sleeper = std::make_shared<SystemSleeper>(),
        .environment = std::make_shared<test::MapEnvironment>(
            std::map<std::string, std::string>{{"TAVRO_WORKSPACE_ROOTS", ""}}),
        .permissions = std::make_shared<test::FakePermissions>(),
        .startLoops = false,
    });
    bridge = std::make_unique<AppCoreBridge>(*core);
    CoreBridge::setInstance(bridge.get());
    app = std::make_unique<TavroApp>(*bridge);
    if (!app->start()) return;
    QQuickWindow* main = app->mainWindow();
    waitUntil([&] { return (workspace = findByClass(main->contentItem(), "WorkspaceView")); }, 10s);
  }
};

// The window lives until the process ends, shared by every page's run: Qt's windows cannot
// be destroyed once the exit handlers run, so only its folder is removed then.
std::string benchFolder;
void removeFolder() {
  std::error_code ec;
  std::filesystem::remove_all(benchFolder, ec);
}

Window* window() {
  static int argc = 1;
  static char name[] = "bench_app_window";
  static char* argv[] = {name, nullptr};
  static Window* w = nullptr;
  if (w == nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    w = new Window;
    benchFolder = w->folder;
    std::atexit(removeFolder);
  }
  return w->workspace != nullptr ? w : nullptr;
}

// The sidebar's routes, in its order.
const std::vector<const char*> kRoutes{"record",     "overview", "clients",  "invoices",
                                       "reports",    "context",  "provider", "integrations",
                                       "networkLog", "history"};

void BM_PageFirstDraw(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs an X server (run under scripts/with-test-env)");
    return;
  }
  Window* w = window();
  if (w == nullptr) {
    state.SkipWithError("the main window did not come up");
    return;
  }
  const char* route = kRoutes.at(static_cast<size_t>(state.range(0)));
  state.SetLabel(route);
  QQuickWindow* main = w->app->mainWindow();
  QElapsedTimer clock;
  qint64 first = -1;
  qint64 last = -1;
  QObject::connect(main, &QQuickWindow::frameSwapped, main, [&] {
    last = clock.nsecsElapsed();
    if (first < 0) first = last;
  });
  double firstMs = 0;
  double lastMs = 0;
  int runs = 0;
  for (auto _ : state) {
    // From another page, so the chosen one is built anew.
    w->workspace->setProperty("route", route == std::string("record") ? "overview" : "record");
    waitUntil([] { return false; }, 400ms);
    first = last = -1;
    clock.start();
    w->workspace->setProperty("route", route);
    // Quiet: no frame for half a second.
    waitUntil([&] { return last >= 0 && clock.nsecsElapsed() - last > 500'000'000; }, 15s);
    state.SetIterationTime(static_cast<double>(first) / 1e9);
    firstMs += static_cast<double>(first) / 1e6;
    lastMs += static_cast<double>(last) / 1e6;
    ++runs;
  }
  QObject::disconnect(main, &QQuickWindow::frameSwapped, main, nullptr);
  state.counters["first_draw_ms"] = firstMs / runs;
  state.counters["last_frame_ms"] = lastMs / runs;
}
BENCHMARK(BM_PageFirstDraw)
    ->DenseRange(0, 9)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
