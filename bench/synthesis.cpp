#include <benchmark/benchmark.h>

#include "gen/SynthData.h"
#include "synthesis/Synthesizer.h"

using namespace tavro;

namespace {

constexpr int64_t kDayStart = 1765695600000;

struct Day {
  std::vector<SynthFrame> frames = BenchGen::synthDay(10000, kDayStart);
  int64_t toMs = frames.back().ts + 5000;
  std::vector<CatDesc> cats = BenchGen::synthCategories();
  std::vector<ActivityRule> rules = BenchGen::synthRules();
  std::vector<ProjDesc> projects = BenchGen::synthProjects();
};

const Day& day() {
  static const Day d;
  return d;
}

}  // namespace

// The live summary loop's work every 5 s while recording: the rollup of today.
static void BM_LocalRollup10kFrameDay(benchmark::State& state) {
  const Day& d = day();
  std::size_t segments = 0;
  for (auto _ : state) {
    const SessionSummary s =
        Synthesizer::localRollup(d.frames, kDayStart, d.toMs, 0, d.cats, d.rules, d.projects);
    segments = s.segments.size();
    benchmark::DoNotOptimize(s);
  }
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_LocalRollup10kFrameDay)->Unit(benchmark::kMillisecond);

// Both prompts of a model summary of the same day.
static void BM_BuildPrompts10kFrameDay(benchmark::State& state) {
  const Day& d = day();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string system = Synthesizer::buildSystem(
        d.cats, {}, d.projects, std::string("Freelance developer"), d.rules);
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
  const Day& d = day();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Synthesizer::detectSubjects(d.frames, d.toMs, d.rules, 600000));
  }
}
BENCHMARK(BM_DetectSubjects10kFrameDay)->Unit(benchmark::kMillisecond);

// A day of constant switching: every frame shows another window than the one before, so
// the rollup starts from 10,000 one-frame runs and absorbs them one by one.
static void BM_LocalRollup10kFrameChurnDay(benchmark::State& state) {
  const Day& d = day();
  std::vector<SynthFrame> frames = d.frames;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    frames[i].signals =
        "app=\"App\" window=\"w" + std::to_string(i % 7) + "\" repo=\"\" idle=\"1s\"";
    frames[i].category = "work";
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Synthesizer::localRollup(frames, kDayStart, d.toMs, 0, d.cats, d.rules, d.projects));
  }
}
BENCHMARK(BM_LocalRollup10kFrameChurnDay)->Unit(benchmark::kMillisecond);
