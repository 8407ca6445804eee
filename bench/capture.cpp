// Capture costs on a 2560x1600 screen: one look at the front window, a stored look whose
// frame is not kept (capture, scale, hash) and a kept frame (the same plus PNG encoding).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "domain/ImageScaler.h"
#include "domain/Perceptual.h"
#include "domain/PngCodec.h"
#include "gen/TextScreen.h"
#include "perception/X11ScreenCapturer.h"
#include "perception/X11WindowCollector.h"

using namespace tavro;

namespace {

benchgen::TextScreen& scene() {
  static benchgen::TextScreen screen;
  return screen;
}

void BM_FrontWindowLook(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("DISPLAY is not set: run under scripts/with-test-env");
    return;
  }
  // A window of our own in front, so the look has a class and a title to read.
  Display* dpy = XOpenDisplay(nullptr);
  Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 400, 300, 0, 0, 0);
  XStoreName(dpy, w, "Quarterly report - Editor");
  XClassHint hint{const_cast<char*>("editor"), const_cast<char*>("Editor")};
  XSetClassHint(dpy, w, &hint);
  XMapRaised(dpy, w);
  XSync(dpy, False);
  X11WindowCollector collector;
  for (int i = 0; i < 50 && !collector.current(); ++i) usleep(20000);
  for (auto _ : state) {
    benchmark::DoNotOptimize(collector.current());
    benchmark::DoNotOptimize(collector.idleSecs());
    benchmark::DoNotOptimize(collector.keyIdleSecs());
  }
  XDestroyWindow(dpy, w);
  XCloseDisplay(dpy);
}
BENCHMARK(BM_FrontWindowLook)->Unit(benchmark::kMicrosecond);

void BM_StoredLookFrameNotKept(benchmark::State& state) {
  if (scene().display().empty()) {
    state.SkipWithError("could not start Xvfb with text windows");
    return;
  }
  X11ScreenCapturer capturer(scene().display());
  for (auto _ : state) {
    auto image = capturer.captureImage();
    if (!image) {
      state.SkipWithError("capture failed");
      break;
    }
    benchmark::DoNotOptimize(Perceptual::dHash(*image));
  }
}
BENCHMARK(BM_StoredLookFrameNotKept)->Unit(benchmark::kMillisecond);

void BM_KeptFrame(benchmark::State& state) {
  if (scene().display().empty()) {
    state.SkipWithError("could not start Xvfb with text windows");
    return;
  }
  X11ScreenCapturer capturer(scene().display());
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto image = capturer.captureImage();
    if (!image) {
      state.SkipWithError("capture failed");
      break;
    }
    benchmark::DoNotOptimize(Perceptual::dHash(*image));
    auto png = PngCodec::encode(*image);
    bytes = png ? png->size() : 0;
  }
  state.counters["png_kB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_KeptFrame)->Unit(benchmark::kMillisecond);

// The parts of a kept frame on their own, to see where the time goes.
void BM_ScaleOnly(benchmark::State& state) {
  std::vector<std::uint8_t> bgrx(std::size_t{2560} * 1600 * 4);
  for (std::size_t i = 0; i < bgrx.size(); ++i)
    bgrx[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ImageScaler::downscale(bgrx.data(), 2560, 1600, std::size_t{2560} * 4,
                                                    ImageScaler::SourceOrder::bgrx, 1789, 1118));
  }
}
BENCHMARK(BM_ScaleOnly)->Unit(benchmark::kMillisecond);

void BM_EncodeOnly(benchmark::State& state) {
  if (scene().display().empty()) {
    state.SkipWithError("could not start Xvfb with text windows");
    return;
  }
  auto image = X11ScreenCapturer(scene().display()).captureImage();
  for (auto _ : state) benchmark::DoNotOptimize(PngCodec::encode(*image));
}
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond);

}  // namespace
