// The reads that pages and loops make on a year of recorded data.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "gen/YearData.h"
#include "store/Database.h"
#include "store/Store.h"

namespace {

using namespace tavro;

// One generated year per run, shared by every benchmark and removed at exit.
struct Year {
  std::string dir;
  std::string path;
  bench::YearData data;
  std::unique_ptr<Store> store;

  Year() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-bench.XXXXXX").string();
    dir = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string(".");
    path = dir + "/tavro-raw.sqlite";
    const auto started = std::chrono::steady_clock::now();
    data = bench::generateYear(path);
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr,
                 "generated %lld frames, %lld observations, %lld blocks in %.1f s (%.0f MB)\n",
                 static_cast<long long>(data.frames), static_cast<long long>(data.captures),
                 static_cast<long long>(data.blocks), seconds,
                 static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    store = std::make_unique<Store>(path);
    printPlans();
  }
  ~Year() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Which index each query uses.
  void printPlans() {
    auto db = Database::openFile(path);
    const std::pair<const char*, const char*> queries[] = {
        {"framesForSynthesis",
         "SELECT ts, signals, category, description, ocr_text, content FROM screenshot WHERE "
         "ts>=1 AND ts<2 AND estimated_at IS NOT NULL AND category IS NOT NULL ORDER BY ts ASC"},
        {"nextPendingScreenshot",
         "SELECT id, path, signals FROM screenshot WHERE estimated_at IS NULL ORDER BY ts ASC "
         "LIMIT 1"},
        {"pendingFramesInRange",
         "SELECT COUNT(*) FROM screenshot WHERE ts>=1 AND ts<2 AND estimated_at IS NULL"},
        {"overviewRows",
         "SELECT ts, date(ts/1000,'unixepoch','localtime') AS day, category, signals FROM "
         "screenshot WHERE ts>=1 AND ts<2 AND estimated_at IS NOT NULL AND category IS NOT NULL "
         "ORDER BY ts ASC"},
        {"evidenceFrames",
         "SELECT ts, signals, category, description, ocr_text, content FROM (SELECT ts, signals, "
         "category, description, ocr_text, content, ROW_NUMBER() OVER (ORDER BY ts) - 1 AS rn, "
         "COUNT(*) OVER () AS cnt FROM screenshot WHERE ts>=1 AND ts<2 AND estimated_at IS NOT "
         "NULL AND category "
         "IS NOT NULL) WHERE rn % (CASE WHEN cnt > 300 THEN (cnt + 299) / 300 ELSE 1 END) = 0 "
         "ORDER BY ts ASC LIMIT 300"},
        {"capturesCountSince", "SELECT COUNT(*) FROM raw_capture WHERE ts>=1"},
        {"projectTotals",
         "SELECT project_id, SUM(duration_ms), SUM(CASE WHEN billable=1 THEN duration_ms ELSE 0 "
         "END) FROM work_block WHERE project_id IS NOT NULL GROUP BY project_id"},
        {"blocksOverlapping",
         "SELECT id FROM work_block WHERE start_ms < 2 AND end_ms > 1 ORDER BY start_ms DESC"},
    };
    for (const auto& [name, sql] : queries) {
      db->read([&](DbConnection& c) {
        for (const auto& row : c.fetchAll(std::string("EXPLAIN QUERY PLAN ") + sql)) {
          std::fprintf(stderr, "plan %-22s %s\n", name, row[3].text().c_str());
        }
      });
    }
  }
};

Year& year() {
  static Year y;
  return y;
}

void BM_DayFramesForSynthesis(benchmark::State& state) {
  auto& y = year();
  size_t n = 0;
  for (auto _ : state) {
    auto frames = y.store->frames().framesForSynthesis(y.data.midDayFromMs, y.data.midDayToMs);
    n = frames.size();
    benchmark::DoNotOptimize(frames);
  }
  state.counters["frames"] = static_cast<double>(n);
}
BENCHMARK(BM_DayFramesForSynthesis)->Unit(benchmark::kMillisecond);

void BM_NextPendingFrame(benchmark::State& state) {
  auto& y = year();
  for (auto _ : state) benchmark::DoNotOptimize(y.store->frames().nextPendingScreenshot());
}
BENCHMARK(BM_NextPendingFrame)->Unit(benchmark::kMillisecond);

void BM_PendingCountToday(benchmark::State& state) {
  auto& y = year();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        y.store->frames().pendingFramesInRange(y.data.lastDayFromMs, y.data.lastDayToMs));
  }
}
BENCHMARK(BM_PendingCountToday)->Unit(benchmark::kMillisecond);

void BM_CapturesCountToday(benchmark::State& state) {
  auto& y = year();
  for (auto _ : state)
    benchmark::DoNotOptimize(y.store->frames().capturesCountSince(y.data.lastDayFromMs));
}
BENCHMARK(BM_CapturesCountToday)->Unit(benchmark::kMillisecond);

void BM_YearOverviewRows(benchmark::State& state) {
  auto& y = year();
  size_t n = 0;
  for (auto _ : state) {
    auto rows = y.store->frames().overviewRows(y.data.fromMs, y.data.toMs);
    n = rows.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(n);
}
BENCHMARK(BM_YearOverviewRows)->Unit(benchmark::kMillisecond);

void BM_EvidenceDay(benchmark::State& state) {
  auto& y = year();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        y.store->frames().evidenceFrames(y.data.midDayFromMs, y.data.midDayToMs, 300));
  }
}
BENCHMARK(BM_EvidenceDay)->Unit(benchmark::kMillisecond);

void BM_ProjectTotals(benchmark::State& state) {
  auto& y = year();
  for (auto _ : state) benchmark::DoNotOptimize(y.store->catalog().projectTotals());
}
BENCHMARK(BM_ProjectTotals)->Unit(benchmark::kMillisecond);

void BM_DayBlocksOverlapping(benchmark::State& state) {
  auto& y = year();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        y.store->blocks().blocksOverlapping(y.data.midDayFromMs, y.data.midDayToMs));
  }
}
BENCHMARK(BM_DayBlocksOverlapping)->Unit(benchmark::kMillisecond);

}  // namespace
