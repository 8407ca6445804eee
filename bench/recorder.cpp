// The recorder's own CPU while the screen does not change: the real capture loop and
// estimation loop with the real X11 window collector, screen capturer and Tesseract, on a
// private X server showing four windows full of text. Time is simulated: the loops' waits
// take no real time, so ten minutes of recording run in seconds, and getrusage over those
// minutes gives the CPU a real run would spend on the same work. The first minutes (the
// first frame and its one reading) are left out: the figure is the steady cost per minute.
// Argument 1 adds a tray icon's animation: a small spot that changes every minute, so the
// frames kept every two minutes differ in a few pixels and are read again.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "core/CaptureLoop.h"
#include "core/EstimationLoop.h"
#include "gen/TextScreen.h"
#include "perception/TesseractTextRecognizer.h"
#include "perception/X11ScreenCapturer.h"
#include "perception/X11WindowCollector.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
// Xlib last: its macros (None, Status, ...) would break the headers above.
#include <X11/Xlib.h>

using namespace tavro;

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs both loops on one simulated timeline: whichever wakes first takes its next pass.
struct Recorder {
  Recorder(const std::string& display, const std::string& folder)
      : store(std::make_shared<Store>(folder + "/tavro-raw.sqlite")),
        recognizer(std::make_shared<TesseractTextRecognizer>()),
        capture(CaptureLoopParts{std::make_shared<AtomicBool>(true),
                                 std::make_shared<X11WindowCollector>(display),
                                 std::make_shared<X11ScreenCapturer>(display), nullptr, store,
                                 folder + "/screenshots", clock}),
        estimation(EstimationLoopParts{store, recognizer, clock}) {
    std::filesystem::create_directories(folder + "/screenshots");
  }

  void runUntil(int64_t endMs, const std::function<void(int64_t)>& beforeLook = {}) {
    while (std::min(captureAt, estimationAt) < endMs) {
      if (captureAt <= estimationAt) {
        clock->set(captureAt);
        if (beforeLook) beforeLook(captureAt);
        captureAt += capture.pass().count();
      } else {
        clock->set(estimationAt);
        estimationAt += estimation.pass().count();
      }
    }
  }

  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>(kStart);
  std::shared_ptr<Store> store;
  std::shared_ptr<TesseractTextRecognizer> recognizer;
  CaptureLoop capture;
  EstimationLoop estimation;
  int64_t captureAt = kStart;
  int64_t estimationAt = kStart;
  static constexpr int64_t kStart = 1'700'000'000'000;
};

// A small window above everything in a corner of the screen, in a grey that changes with
// every step and does not come back within the measured window.
class BlinkingSpot {
 public:
  explicit BlinkingSpot(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
    if (dpy_ == nullptr) return;
    const int screen = DefaultScreen(dpy_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    window_ =
        XCreateWindow(dpy_, RootWindow(dpy_, screen), DisplayWidth(dpy_, screen) - 40, 4, 16, 16, 0,
                      CopyFromParent, InputOutput, nullptr, CWOverrideRedirect, &attributes);
    XMapRaised(dpy_, window_);
    XSync(dpy_, False);
  }
  ~BlinkingSpot() {
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
  }
  BlinkingSpot(const BlinkingSpot&) = delete;
  BlinkingSpot& operator=(const BlinkingSpot&) = delete;

  void show(int64_t step) {
    if (dpy_ == nullptr) return;
    const auto grey = static_cast<unsigned long>(step % 200 + 40);
    XSetWindowBackground(dpy_, window_, grey << 16 | grey << 8 | grey);
    XClearWindow(dpy_, window_);
    XSync(dpy_, False);
  }

 private:
  Display* dpy_ = nullptr;
  Window window_ = 0;
};

void BM_RecorderStillScreen(benchmark::State& state) {
  static benchgen::TextScreen screen;
  if (screen.display().empty()) {
    state.SkipWithError("could not set up the screen (Xvfb, ImageMagick)");
    return;
  }
  constexpr int64_t kMinute = 60'000;
  const int64_t warmUpMinutes = 3;
  const int64_t minutes = state.range(0);
  std::optional<BlinkingSpot> spot;
  if (state.range(1) != 0) spot.emplace(screen.display());
  const auto beforeLook = [&](int64_t nowMs) {
    if (spot) spot->show((nowMs - Recorder::kStart) / kMinute);
  };
  for (auto _ : state) {
    test::TempDir folder;
    Recorder recorder(screen.display(), folder.path());
    recorder.runUntil(Recorder::kStart + warmUpMinutes * kMinute, beforeLook);
    const int64_t recognitionsBefore = recorder.estimation.recognitions();
    const double before = cpuSeconds();
    recorder.runUntil(Recorder::kStart + (warmUpMinutes + minutes) * kMinute, beforeLook);
    const double perMinute = (cpuSeconds() - before) / static_cast<double>(minutes);
    state.SetIterationTime(perMinute);
    state.counters["pct_of_one_core"] = perMinute / 60.0 * 100.0;
    state.counters["recognitions"] =
        static_cast<double>(recorder.estimation.recognitions() - recognitionsBefore);
    state.counters["frames"] =
        static_cast<double>(recorder.store->frames()
                                .framesInRange(Recorder::kStart, Recorder::kStart + 3600 * kMinute)
                                .size());
  }
}
// Reported time: CPU seconds per simulated minute of recording.
BENCHMARK(BM_RecorderStillScreen)
    ->Args({10, 0})
    ->Args({10, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
