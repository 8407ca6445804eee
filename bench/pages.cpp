// Each statistics and billing page's load on a generated year of recording: the store
// query, the statistics, the conversion to what QML reads, and the page's own model.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QDate>
#include <QVariantList>
#include <QVariantMap>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/RecordVariant.h"
#include "domain/OverviewBuilder.h"
#include "gen/YearData.h"
#include "store/Store.h"
#include "views/BillingText.h"
#include "views/DayListModel.h"
#include "views/HeatMap.h"

namespace {

using namespace tavro;

struct Year {
  std::string dir;
  bench::YearData data;
  std::unique_ptr<Store> store;

  Year() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-bench.XXXXXX").string();
    dir = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string(".");
    const std::string path = dir + "/tavro-raw.sqlite";
    data = bench::generateYear(path);
    std::fprintf(stderr, "generated %lld frames, %lld blocks\n",
                 static_cast<long long>(data.frames), static_cast<long long>(data.blocks));
    store = std::make_unique<Store>(path);
  }
  ~Year() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Year& year() {
  static Year y;
  return y;
}

// What every statistics page starts with: the year's statistics as QML receives them,
// counted as the store reads them, the way the app's core does.
QVariantMap yearStatistics(Year& y, const std::optional<std::string>& repository) {
  OverviewBuilder::Accumulator stats(repository);
  y.store->frames().forEachOverviewRow(y.data.fromMs, y.data.toMs,
                                       [&](const OverviewRowView& row) { stats.add(row); });
  return RecordVariant::toMap(stats.finish(y.data.toMs));
}

QDate lastDay(const Year& y) { return QDateTime::fromMSecsSinceEpoch(y.data.lastDayFromMs).date(); }

void BM_OverviewPage(benchmark::State& state) {
  auto& y = year();
  const QDate today = lastDay(y);
  for (auto _ : state) {
    const QVariantMap stats = yearStatistics(y, std::nullopt);
    const QVariantList columns =
        HeatMap::columns(today.year(), stats.value(QStringLiteral("calendar")).toList(), today);
    benchmark::DoNotOptimize(columns);
  }
}
BENCHMARK(BM_OverviewPage)->Unit(benchmark::kMillisecond);

void BM_OverviewPageOneRepository(benchmark::State& state) {
  auto& y = year();
  const QDate today = lastDay(y);
  const QVariantList repos = yearStatistics(y, std::nullopt).value("projects").toList();
  const std::optional<std::string> repo =
      repos.isEmpty() ? std::nullopt
                      : std::optional(repos.front().toMap().value("name").toString().toStdString());
  for (auto _ : state) {
    const QVariantMap stats = yearStatistics(y, repo);
    benchmark::DoNotOptimize(
        HeatMap::columns(today.year(), stats.value(QStringLiteral("calendar")).toList(), today));
  }
}
BENCHMARK(BM_OverviewPageOneRepository)->Unit(benchmark::kMillisecond);

void BM_HistoryPage(benchmark::State& state) {
  auto& y = year();
  int64_t days = 0;
  for (auto _ : state) {
    DayListModel model;
    model.setCalendar(yearStatistics(y, std::nullopt).value(QStringLiteral("calendar")).toList());
    days = model.count();
  }
  state.counters["days"] = static_cast<double>(days);
}
BENCHMARK(BM_HistoryPage)->Unit(benchmark::kMillisecond);

void BM_ReportsPage(benchmark::State& state) {
  auto& y = year();
  for (auto _ : state) benchmark::DoNotOptimize(yearStatistics(y, std::nullopt));
}
BENCHMARK(BM_ReportsPage)->Unit(benchmark::kMillisecond);

void BM_ClientsProjectsPage(benchmark::State& state) {
  auto& y = year();
  for (auto _ : state) {
    const QVariantList clients = RecordVariant::toList(y.store->catalog().listClients());
    const QVariantList projects = RecordVariant::toList(y.store->catalog().listProjects());
    QVariantMap totals;
    for (const auto& t : y.store->catalog().projectTotals()) {
      totals.insert(QString::number(t.projectId),
                    QVariantMap{{QStringLiteral("ms"), static_cast<qint64>(t.ms)},
                                {QStringLiteral("billableMs"), static_cast<qint64>(t.billableMs)}});
    }
    // The texts every project row shows.
    QStringList texts;
    for (const QVariant& entry : projects) {
      const QVariantMap p = entry.toMap();
      texts << BillingText::rateLabel(p.value("hourlyRate"), p.value("currency").toString())
            << BillingText::hoursLabel(totals.value(p.value("id").toString()))
            << BillingText::hintsSummary(p.value("hints").toMap());
    }
    benchmark::DoNotOptimize(clients);
    benchmark::DoNotOptimize(texts);
  }
}
BENCHMARK(BM_ClientsProjectsPage)->Unit(benchmark::kMillisecond);

}  // namespace
