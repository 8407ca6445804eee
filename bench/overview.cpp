#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "domain/OverviewBuilder.h"
#include "gen/DomainData.h"

using namespace tavro;

namespace {

constexpr int64_t kEnd = 1'780'000'000'000;

const std::vector<OverviewRow>& yearOfRows() {
  static const std::vector<OverviewRow> rows = [] {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    return BenchGen::overviewRows(250'000, kEnd);
  }();
  return rows;
}

}  // namespace

// The Overview page over a year of frames (250,000 rows).
static void BM_OverviewBuildYear(benchmark::State& state) {
  const auto& rows = yearOfRows();
  for (auto _ : state) benchmark::DoNotOptimize(OverviewBuilder::build(rows, kEnd, std::nullopt));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows.size()));
}
BENCHMARK(BM_OverviewBuildYear)->Unit(benchmark::kMillisecond);

// The same with a project filter, as the History page runs it.
static void BM_OverviewBuildYearFiltered(benchmark::State& state) {
  const auto& rows = yearOfRows();
  const std::optional<std::string> selected = "REPO-7";
  for (auto _ : state) benchmark::DoNotOptimize(OverviewBuilder::build(rows, kEnd, selected));
}
BENCHMARK(BM_OverviewBuildYearFiltered)->Unit(benchmark::kMillisecond);
