#include <benchmark/benchmark.h>

#include "domain/Estimate.h"
#include "domain/Sanitizer.h"
#include "gen/DomainData.h"

using namespace tavro;

// What the estimation loop stores for a frame with 4 KB of recognised text.
static void BM_RedactOcrText4K(benchmark::State& state) {
  const std::string text = BenchGen::ocrText(4096);
  for (auto _ : state) benchmark::DoNotOptimize(Sanitizer::redactSecrets(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RedactOcrText4K);

// A 4 KB text with nothing to redact: the common case returns the input.
static void BM_RedactCleanText4K(benchmark::State& state) {
  const std::string text = Sanitizer::redactSecrets(BenchGen::ocrText(4096, 7));
  for (auto _ : state) benchmark::DoNotOptimize(Sanitizer::redactSecrets(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RedactCleanText4K);

// The same texts through the rule the estimation loop applies to recognised text, which
// also joins tokens that recognition split; side by side with the two above.
static void BM_RedactScreenText4K(benchmark::State& state) {
  const std::string text = BenchGen::ocrText(4096);
  for (auto _ : state) benchmark::DoNotOptimize(Sanitizer::redactScreenText(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RedactScreenText4K);

static void BM_RedactCleanScreenText4K(benchmark::State& state) {
  const std::string text = Sanitizer::redactSecrets(BenchGen::ocrText(4096, 7));
  for (auto _ : state) benchmark::DoNotOptimize(Sanitizer::redactScreenText(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RedactCleanScreenText4K);

static void BM_OcrSnippetThenRedact4K(benchmark::State& state) {
  const std::string text = BenchGen::ocrText(4096);
  for (auto _ : state)
    benchmark::DoNotOptimize(Sanitizer::redactScreenText(Estimate::ocrSnippet(text)));
}
BENCHMARK(BM_OcrSnippetThenRedact4K);
