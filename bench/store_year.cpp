// The reads that pages and loops make on years of recorded data, on files of one or more
// generated years.
//
//   TAVRO_BENCH_YEARS=1,2,4   the file sizes, in years (default 1)
//   TAVRO_BENCH_DIR=/tmp/x    keeps the generated files there and reuses them next time
//                             (default: a temporary folder removed at exit)
//   TAVRO_BENCH_COLD=1        also measures each read with a cold cache: the store is
//                             closed and the kernel's page cache dropped before each run
//                             (needs root; never set by the test suite)
//   TAVRO_BENCH_SMALL=1       a small file, as the test suite runs it

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gen/YearData.h"
#include "store/Database.h"
#include "store/Store.h"

namespace {

using namespace tavro;

constexpr int64_t kDayMs = 86'400'000;

bool small() { return std::getenv("TAVRO_BENCH_SMALL") != nullptr; }
bool cold() { return std::getenv("TAVRO_BENCH_COLD") != nullptr; }

std::vector<int> yearsToRun() {
  std::vector<int> out;
  const char* env = std::getenv("TAVRO_BENCH_YEARS");
  for (const char* p = env != nullptr ? env : ""; *p != '\0';) {
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    if (end == p) break;
    if (n > 0 && n <= 20) out.push_back(static_cast<int>(n));
    p = *end == ',' ? end + 1 : end;
  }
  if (out.empty() || small()) out = {1};
  return out;
}

bench::YearOptions optionsFor(int years) {
  bench::YearOptions options;
  if (small()) {
    options.days = 7;
    options.frames = 2'000;
    options.captures = 5'000;
    options.ocrBytes = 512;
    return options;
  }
  options.days = 365 * years;
  options.frames = 250'000LL * years;
  options.captures = 700'000LL * years;
  // A month of frames the estimation loop has not reached yet.
  options.pendingFrames = options.frames / options.days * 30;
  return options;
}

// The generated files, one per size, shared by every benchmark.
class Files {
 public:
  Files() {
    if (const char* keep = std::getenv("TAVRO_BENCH_DIR"); keep != nullptr && !small()) {
      dir_ = keep;
      std::filesystem::create_directories(dir_);
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-bench.XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string(".");
    temporary_ = true;
  }
  ~Files() {
    stores_.clear();
    if (!temporary_) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  struct History {
    std::string path;
    bench::YearData data;
    std::unique_ptr<Store> store;
  };

  History& get(int years) {
    auto& h = stores_[years];
    if (h.store) return h;
    const auto options = optionsFor(years);
    h.path = dir_ + "/tavro-" + std::to_string(years) + "y.sqlite";
    const std::string done = h.path + ".done";
    if (std::filesystem::exists(done)) {
      h.data = bench::describeYear(options);
    } else {
      std::filesystem::remove(h.path);
      const auto started = std::chrono::steady_clock::now();
      h.data = bench::generateYear(h.path, options);
      const auto seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      std::fprintf(stderr, "generated %d year(s): %lld frames, %lld blocks in %.0f s\n", years,
                   static_cast<long long>(h.data.frames), static_cast<long long>(h.data.blocks),
                   seconds);
      std::ofstream(done) << "1\n";
    }
    h.store = std::make_unique<Store>(h.path);
    std::fprintf(stderr, "%d year(s): %.0f MB\n", years,
                 static_cast<double>(std::filesystem::file_size(h.path)) / 1e6);
    return h;
  }

  // Closes the store and empties the page cache, so the next read starts from the disk.
  bool makeCold(History& h) {
    h.store.reset();
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    const bool dropped = static_cast<bool>(drop);
    h.store = std::make_unique<Store>(h.path);
    return dropped;
  }

 private:
  std::string dir_;
  bool temporary_ = false;
  std::map<int, History> stores_;
};

Files& files() {
  static Files f;
  return f;
}

// Runs `read` on the file of state.range(0) years; state.range(1) set means cold.
template <typename Read>
void measure(benchmark::State& state, Read&& read) {
  auto& h = files().get(static_cast<int>(state.range(0)));
  const bool fromDisk = state.range(1) != 0;
  size_t n = 0;
  for (auto _ : state) {
    if (fromDisk) {
      state.PauseTiming();
      if (!files().makeCold(h)) {
        state.SkipWithError("cannot drop the page cache (needs root)");
        break;
      }
      state.ResumeTiming();
    }
    n = read(h);
  }
  state.counters["rows"] = static_cast<double>(n);
}

void BM_ProjectTotals(benchmark::State& state) {
  measure(state, [](Files::History& h) { return h.store->catalog().projectTotals().size(); });
}

void BM_DayBlocksOverlapping(benchmark::State& state) {
  measure(state, [](Files::History& h) {
    return h.store->blocks().blocksOverlapping(h.data.midDayFromMs, h.data.midDayToMs).size();
  });
}

void BM_WeekBlocksInRange(benchmark::State& state) {
  measure(state, [](Files::History& h) {
    return h.store->blocks().blocksInRange(h.data.midDayFromMs, h.data.midWeekToMs).size();
  });
}

void BM_InvoiceBlocks(benchmark::State& state) {
  measure(state, [](Files::History& h) {
    return h.store->blocks().blocksForInvoice(h.data.midInvoiceId).size();
  });
}

// The attribution's rewrite of a day: its cascade blocks deleted and written again.
void BM_DayBlocksReplaced(benchmark::State& state) {
  measure(state, [](Files::History& h) {
    const auto day = h.store->blocks().blocksInRange(h.data.midDayFromMs, h.data.midDayToMs);
    return static_cast<size_t>(
        h.store->blocks()
            .replaceSuggestedCascade(h.data.midDayFromMs, h.data.midDayToMs,
                                     // Every run writes its own copy of the day; a reference
                                     // capture is never moved from.
                                     // NOLINTNEXTLINE(performance-no-automatic-move)
                                     [&](const std::vector<BlockStore::BlockSpan>&) { return day; })
            .value_or(0));
  });
}

void BM_NextPendingFrame(benchmark::State& state) {
  measure(state, [](Files::History& h) {
    return static_cast<size_t>(h.store->frames().nextPendingScreenshot().has_value());
  });
}

void BM_PendingCountMonth(benchmark::State& state) {
  measure(state, [](Files::History& h) {
    return static_cast<size_t>(
        h.store->frames().pendingFramesInRange(h.data.toMs - 30 * kDayMs, h.data.toMs));
  });
}

void BM_DayFramesForSynthesis(benchmark::State& state) {
  measure(state, [](Files::History& h) {
    return h.store->frames().framesForSynthesis(h.data.midDayFromMs, h.data.midDayToMs).size();
  });
}

void BM_CapturesCountToday(benchmark::State& state) {
  measure(state, [](Files::History& h) {
    return static_cast<size_t>(h.store->frames().capturesCountSince(h.data.lastDayFromMs));
  });
}

void BM_EvidenceDay(benchmark::State& state) {
  measure(state, [](Files::History& h) {
    return h.store->frames().evidenceFrames(h.data.midDayFromMs, h.data.midDayToMs, 300).size();
  });
}

// The statistics pages' read: the last year of overview rows.
void BM_YearOverviewRows(benchmark::State& state) {
  measure(state, [](Files::History& h) {
    const int64_t from = std::max(h.data.fromMs, h.data.toMs - 365 * kDayMs);
    return h.store->frames().overviewRows(from, h.data.toMs).size();
  });
}

// Every read for every size, warm; with TAVRO_BENCH_COLD also cold, a few runs each.
[[maybe_unused]] const int registered = [] {
  const std::pair<const char*, void (*)(benchmark::State&)> reads[] = {
      {"BM_ProjectTotals", BM_ProjectTotals},
      {"BM_DayBlocksOverlapping", BM_DayBlocksOverlapping},
      {"BM_WeekBlocksInRange", BM_WeekBlocksInRange},
      {"BM_InvoiceBlocks", BM_InvoiceBlocks},
      {"BM_DayBlocksReplaced", BM_DayBlocksReplaced},
      {"BM_NextPendingFrame", BM_NextPendingFrame},
      {"BM_PendingCountMonth", BM_PendingCountMonth},
      {"BM_DayFramesForSynthesis", BM_DayFramesForSynthesis},
      {"BM_CapturesCountToday", BM_CapturesCountToday},
      {"BM_EvidenceDay", BM_EvidenceDay},
      {"BM_YearOverviewRows", BM_YearOverviewRows},
  };
  const bool overviewMedian = !small();
  for (const auto& [name, fn] : reads) {
    const bool overview = std::string(name) == "BM_YearOverviewRows";
    for (int years : yearsToRun()) {
      auto* warm =
          benchmark::RegisterBenchmark(name, fn)->Args({years, 0})->ArgNames({"years", "cold"});
      warm->Unit(benchmark::kMillisecond);
      // The overview's figure is a median over repeated runs, since single runs vary.
      if (overview && overviewMedian) warm->Repetitions(15)->ReportAggregatesOnly(true);
      if (!cold()) continue;
      benchmark::RegisterBenchmark(name, fn)
          ->Args({years, 1})
          ->ArgNames({"years", "cold"})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(1)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
  return 0;
}();

}  // namespace
