// Store inserts and span reads on a real database file: what the capture and estimation
// loops write every few seconds and what a summary reads back.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "gen/YearData.h"
#include "model/RawCapture.h"
#include "store/Store.h"

namespace {

constexpr int64_t kDayStart = 1765670400000;  // the exact day does not matter

struct TempStore {
  std::string dir;
  std::unique_ptr<tavro::Store> store;
  TempStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-bench.XXXXXX").string();
    dir = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string("/tmp");
    store = std::make_unique<tavro::Store>(dir + "/tavro-raw.sqlite");
  }
  ~TempStore() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_InsertCapture(benchmark::State& state) {
  TempStore t;
  int64_t ts = kDayStart;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.store->frames().insertCapture(tavro::RawCapture{
        "Code", std::string("Store.cpp — tavro"), ts += 5000, std::string("tavro")}));
  }
}
BENCHMARK(BM_InsertCapture)->Unit(benchmark::kMicrosecond);

void BM_InsertScreenshot(benchmark::State& state) {
  TempStore t;
  int64_t ts = kDayStart;
  for (auto _ : state) {
    ts += 5000;
    benchmark::DoNotOptimize(t.store->frames().insertScreenshot(
        ts, t.dir + "/screenshots/" + std::to_string(ts) + ".png",
        "app=\"Code\" window=\"Store.cpp — tavro\" repo=\"tavro\" idle=\"3s\"", std::nullopt));
  }
}
BENCHMARK(BM_InsertScreenshot)->Unit(benchmark::kMicrosecond);

// A working day of estimated frames (one every 5 s for 10 hours), read back as synthesis
// reads them.
void BM_DayFramesForSynthesis(benchmark::State& state) {
  TempStore t;
  t.store.reset();
  tavro::bench::YearOptions options;
  options.days = 1;
  options.frames = 7200;
  options.captures = 0;
  options.ocrBytes = 2048;
  options.pendingFrames = 0;
  const auto data = tavro::bench::generateYear(t.dir + "/tavro-raw.sqlite", options);
  t.store = std::make_unique<tavro::Store>(t.dir + "/tavro-raw.sqlite");
  for (auto _ : state) {
    auto frames = t.store->frames().framesForSynthesis(data.fromMs, data.toMs);
    benchmark::DoNotOptimize(frames.data());
    state.counters["frames"] = static_cast<double>(frames.size());
  }
}
BENCHMARK(BM_DayFramesForSynthesis)->Unit(benchmark::kMillisecond);

}  // namespace
