#include <benchmark/benchmark.h>

#include "gen/SynthData.h"
#include "synthesis/SynthesizerPrompts.h"
#include "synthesis/SynthesizerRollup.h"
#include "synthesis/SynthesizerSubjects.h"

using namespace tavro;

namespace {

constexpr int64_t kDayStart = 1765695600000;

SynthesisInput makeDay() {
  SynthesisInput d{.frames = BenchGen::synthDay(10000, kDayStart),
                   .fromMs = kDayStart,
                   .cats = BenchGen::synthCategories(),
                   .projects = BenchGen::synthProjects(),
                   .rules = BenchGen::synthRules(),
                   .profile = std::string("Freelance developer")};
  d.toMs = d.frames.back().ts + 5000;
  return d;
}

const SynthesisInput& day() {
  static const SynthesisInput d = makeDay();
  return d;
}

}  // namespace

// The live summary loop's work every 5 s while recording: the rollup of today.
static void BM_LocalRollup10kFrameDay(benchmark::State& state) {
  const SynthesisInput& d = day();
  std::size_t segments = 0;
  for (auto _ : state) {
    const SessionSummary s = Synthesizer::localRollup(d);
    segments = s.segments.size();
    benchmark::DoNotOptimize(s);
  }
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_LocalRollup10kFrameDay)->Unit(benchmark::kMillisecond);

// Both prompts of a model summary of the same day.
static void BM_BuildPrompts10kFrameDay(benchmark::State& state) {
  const SynthesisInput& d = day();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string system = Synthesizer::buildSystem(d);
    const std::string user = Synthesizer::buildUserPrompt(d.frames, d.toMs);
    bytes = system.size() + user.size();
    benchmark::DoNotOptimize(system);
    benchmark::DoNotOptimize(user);
  }
  state.counters["prompt_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildPrompts10kFrameDay)->Unit(benchmark::kMillisecond);

// Subjects of the same day, as cached synthesis looks for them after a fresh summary.
static void BM_DetectSubjects10kFrameDay(benchmark::State& state) {
  const SynthesisInput& d = day();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Synthesizer::detectSubjects(d.frames, d.toMs, d.rules, 600000));
  }
}
BENCHMARK(BM_DetectSubjects10kFrameDay)->Unit(benchmark::kMillisecond);

// A day of constant switching: every frame shows another window than the one before, so
// the rollup starts from 10,000 one-frame runs and absorbs them one by one.
static void BM_LocalRollup10kFrameChurnDay(benchmark::State& state) {
  SynthesisInput churn = day();
  for (std::size_t i = 0; i < churn.frames.size(); ++i) {
    churn.frames[i].signals =
        R"(app="App" window="w)" + std::to_string(i % 7) + R"(" repo="" idle="1s")";
    churn.frames[i].category = "work";
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(Synthesizer::localRollup(churn));
  }
}
BENCHMARK(BM_LocalRollup10kFrameChurnDay)->Unit(benchmark::kMillisecond);

// The same day with window titles as editors write them, with an em dash: letters beyond
// ASCII in the signals of most frames.
static void BM_LocalRollup10kFrameDayDashedTitles(benchmark::State& state) {
  SynthesisInput dashed = day();
  for (SynthFrame& f : dashed.frames) {
    for (auto at = f.signals.find(" - "); at != std::string::npos; at = f.signals.find(" - ", at)) {
      f.signals.replace(at + 1, 1, "\xE2\x80\x94");
    }
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(Synthesizer::localRollup(dashed));
  }
}
BENCHMARK(BM_LocalRollup10kFrameDayDashedTitles)->Unit(benchmark::kMillisecond);
