#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/JsonFields.h"
#include "model/SessionSummary.h"
#include "model/WorkBlock.h"

using namespace tavro;

namespace {

// A long day's summary as the synthesis cache stores it: many short segments with
// accented titles, the shape that dominates the stored texts.
SessionSummary busyDay() {
  SessionSummary s;
  s.fromMs = 1765695600000;
  s.toMs = s.fromMs + 86'400'000;
  s.narrative = "A long day of client work, reviews and a few breaks.";
  for (int i = 0; i < 12; ++i)
    s.categories.push_back({"Category " + std::to_string(i), int64_t{i} * 60000});
  for (int i = 0; i < 400; ++i) {
    SessionSegment seg;
    seg.startMs = s.fromMs + int64_t{i} * 120'000;
    seg.endMs = seg.startMs + 110'000;
    seg.ms = 110'000;
    seg.category = "Category " + std::to_string(i % 12);
    seg.billable = i % 3 == 0;
    seg.title = "R\xC3\xA9vision du module " + std::to_string(i);
    seg.detail = "Edited parser.cpp and ran the tests in the terminal";
    if (i % 2 == 0) seg.project = "Acme web app";
    seg.needsReview = i % 7 == 0;
    s.segments.push_back(std::move(seg));
  }
  s.totalMs = int64_t{400} * 110'000;
  s.model = "local";
  return s;
}

std::vector<WorkBlock> blocks(int n) {
  std::vector<WorkBlock> out;
  for (int i = 0; i < n; ++i) {
    WorkBlock b;
    b.id = i + 1;
    b.projectId = 3;
    b.startMs = 1765695600000 + int64_t{i} * 900'000;
    b.endMs = b.startMs + 900'000;
    b.durationMs = 900'000;
    b.summary = "Caf\xC3\xA9 API work, block " + std::to_string(i);
    b.category = "Client work";
    b.evidence = {"repo:web-app", "app:Code", "keyword:invoice"};
    b.billable = true;
    b.rateSnapshot = 120.5;
    b.currency = "EUR";
    b.amount = 30.125;
    b.confidence = 0.75;
    out.push_back(std::move(b));
  }
  return out;
}

}  // namespace

// Writing a day's summary for the synthesis cache.
static void BM_SummaryToJsonText(benchmark::State& state) {
  const SessionSummary s = busyDay();
  for (auto _ : state) benchmark::DoNotOptimize(s.toJsonText());
}
BENCHMARK(BM_SummaryToJsonText)->Unit(benchmark::kMicrosecond);

// Reading it back, as every cache hit after a restart does.
static void BM_SummaryFromJsonText(benchmark::State& state) {
  const std::string text = busyDay().toJsonText();
  for (auto _ : state) benchmark::DoNotOptimize(SessionSummary::fromJsonText(text));
}
BENCHMARK(BM_SummaryFromJsonText)->Unit(benchmark::kMicrosecond);

// A thousand blocks to JSON values and back, the shape of a week's review list.
static void BM_WorkBlocksJsonRoundTrip(benchmark::State& state) {
  const std::vector<WorkBlock> list = blocks(1000);
  for (auto _ : state) {
    std::size_t read = 0;
    for (const WorkBlock& b : list) read += WorkBlock::fromJson(b.toJson()).has_value();
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_WorkBlocksJsonRoundTrip)->Unit(benchmark::kMicrosecond);

// Comparing two equal lists of blocks, texts included.
static void BM_WorkBlocksEquality(benchmark::State& state) {
  const std::vector<WorkBlock> a = blocks(1000);
  const std::vector<WorkBlock> b = blocks(1000);
  for (auto _ : state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_WorkBlocksEquality)->Unit(benchmark::kMicrosecond);
