// The application core's own work on realistic data: the live summary tick on a busy day
// (and its main-thread share, up to the map QML reads), a summary answered from the caches,
// attribution of a day through a loopback model (its answer time left out), and the reads
// the views make through the core while they draw, on a year of data.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/RecordVariant.h"
#include "core/AppCore.h"
#include "core/AttributionPrompt.h"
#include "core/UIFormat.h"
#include "gen/SynthData.h"
#include "gen/YearData.h"
#include "store/Database.h"
#include "store/Store.h"
#include "support/ChatEndpoint.h"
#include "support/FakePlatform.h"
#include "synthesis/NetworkLog.h"

namespace {

using namespace tavro;

// A fresh folder removed at exit.
struct Folder {
  std::string path;
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-bench.XXXXXX").string();
    path = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string(".");
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Under the test harness the benchmark only has to run once: a day and a year of data
// would take minutes to generate, so a small fill stands in for them there.
bool smallFill() { return std::getenv("TAVRO_BENCH_SMALL") != nullptr; }
std::size_t dayFrames() { return smallFill() ? 200 : 10'000; }

AppCoreParts partsFor(const std::string& dataDir, const std::string& modelBase) {
  return AppCoreParts{
      .dataDir = dataDir,
      .environment = std::make_shared<test::MapEnvironment>(
          std::map<std::string, std::string>{{"TAVRO_WORKSPACE_ROOTS", ""},
                                             {"TAVRO_PROXY_URL", modelBase},
                                             {"OPENROUTER_SYNTHESIS_MODEL", "bench/summary"},
                                             {"OPENROUTER_TEXT_MODEL", "bench/attribution"}}),
      .startLoops = false,
  };
}

// Estimated frames put into the data folder's database before a core opens it, in one
// transaction: one by one, as the loops store them, a day takes minutes of disk syncs
// that nothing here measures.
void prefill(const std::string& dataDir, const std::vector<SynthFrame>& frames) {
  std::filesystem::create_directories(dataDir);
  const std::string path = dataDir + "/tavro-raw.sqlite";
  { Store setUp(path); }
  auto db = Database::openFile(path);
  db->withoutTransaction([](DbConnection& c) { c.execute("PRAGMA synchronous=OFF"); });
  db->write([&](DbConnection& c) {
    for (const SynthFrame& f : frames) {
      c.execute(
          "INSERT INTO screenshot (ts,path,signals,content,category,description,ocr_text,"
          "estimated_at) VALUES (?,?,?,?,?,?,?,?)",
          {f.ts, "f.png", f.signals, f.content, f.category, f.description, f.ocr, f.ts + 1000});
    }
  });
}

// Today with 10,000 estimated frames from the synthesis generator.
int64_t fillToday(const std::string& dataDir, int64_t dayStart, std::size_t count) {
  const auto frames = BenchGen::synthDay(count, dayStart + int64_t{8} * 3'600'000);
  prefill(dataDir, frames);
  return frames.back().ts + 5000;
}

// The live summary loop's work each 5 s while recording: today's rollup with canonical
// project names, then the pending questions it publishes with it.
void BM_LiveSummaryTick10kFrameDay(benchmark::State& state) {
  Folder folder;
  const int64_t dayStart = UIFormat::startOfDayMs(1'765'700'000'000);
  const int64_t now = fillToday(folder.path + "/data", dayStart, dayFrames());
  AppCore core(partsFor(folder.path + "/data", "http://127.0.0.1:9/v1"));
  std::size_t segments = 0;
  for (auto _ : state) {
    const SessionSummary s = core.canonicalize(core.liveRollup(dayStart, now));
    benchmark::DoNotOptimize(core.store().rules().pendingSuggestions(20));
    segments = s.segments.size();
  }
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_LiveSummaryTick10kFrameDay)->Unit(benchmark::kMillisecond);

// The main thread's share of that tick: the new summary compared with the one published
// five seconds before and put in its place, the pending questions read with it, then the
// summary turned into the map QML reads once.
void BM_LiveTickMainThread10kFrameDay(benchmark::State& state) {
  Folder folder;
  const int64_t dayStart = UIFormat::startOfDayMs(1'765'700'000'000);
  const int64_t now = fillToday(folder.path + "/data", dayStart, dayFrames());
  AppCore core(partsFor(folder.path + "/data", "http://127.0.0.1:9/v1"));
  const SessionSummary before = core.canonicalize(core.liveRollup(dayStart, now - 5000));
  const SessionSummary after = core.canonicalize(core.liveRollup(dayStart, now));
  std::optional<SessionSummary> published;
  for (auto _ : state) {
    state.PauseTiming();
    published = before;
    std::optional<SessionSummary> next = after;
    state.ResumeTiming();
    if (!(published == next)) published = std::move(next);
    benchmark::DoNotOptimize(core.store().rules().pendingSuggestions(20));
    benchmark::DoNotOptimize(RecordVariant::toMap(*published));
  }
  state.counters["segments"] = static_cast<double>(after.segments.size());
}
BENCHMARK(BM_LiveTickMainThread10kFrameDay)->Unit(benchmark::kMillisecond);

// A summary asked for again with nothing new estimated, as the live narrative's ticks and
// every page that shows the day do: its stored copy in the day's row of the table, made
// here from the local rollup so that no model is involved.
int64_t storeDaySummary(AppCore& core, int64_t dayStart, int64_t now) {
  const std::vector<SynthFrame> frames = core.store().frames().framesForSynthesis(dayStart, now);
  const SessionSummary summary = core.liveRollup(dayStart, now);
  core.store().settings().putSynthCache(dayStart, static_cast<int64_t>(frames.size()),
                                        frames.back().ts, summary.toJsonText(), now);
  return static_cast<int64_t>(summary.segments.size());
}

// From the memory cache, once the table answered the first time.
void BM_CachedSummaryMemoryHit10kFrameDay(benchmark::State& state) {
  Folder folder;
  const int64_t dayStart = UIFormat::startOfDayMs(1'765'700'000'000);
  const int64_t now = fillToday(folder.path + "/data", dayStart, dayFrames());
  AppCore core(partsFor(folder.path + "/data", "http://127.0.0.1:9/v1"));
  const int64_t segments = storeDaySummary(core, dayStart, now);
  core.synthesizeCached(dayStart, now);
  for (auto _ : state) {
    benchmark::DoNotOptimize(core.synthesizeCached(dayStart, now + 5000));
  }
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_CachedSummaryMemoryHit10kFrameDay)->Unit(benchmark::kMillisecond);

// From the table, as the first request after a launch: each iteration opens a new core
// (not timed) and times its first request alone.
void BM_CachedSummaryTableHit10kFrameDay(benchmark::State& state) {
  Folder folder;
  const int64_t dayStart = UIFormat::startOfDayMs(1'765'700'000'000);
  const int64_t now = fillToday(folder.path + "/data", dayStart, dayFrames());
  {
    AppCore core(partsFor(folder.path + "/data", "http://127.0.0.1:9/v1"));
    storeDaySummary(core, dayStart, now);
  }
  for (auto _ : state) {
    AppCore core(partsFor(folder.path + "/data", "http://127.0.0.1:9/v1"));
    const auto started = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(core.synthesizeCached(dayStart, now + 5000));
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
}
BENCHMARK(BM_CachedSummaryTableHit10kFrameDay)->UseManualTime()->Unit(benchmark::kMillisecond);

// Attribution of a day of 40 segments: the summary comes from the cache (as after the live
// narrative), hint matching settles half of them, one model request the rest. The time of
// the model's request (from the network log) is taken out of each iteration.
void BM_Attribution40SegmentDay(benchmark::State& state) {
  constexpr int kSegments = 40;
  constexpr int kFramesPerSegment = 25;
  nlohmann::json segs = nlohmann::json::array();
  for (int i = 0; i < kSegments; ++i) {
    segs.push_back({{"start", i * kFramesPerSegment},
                    {"end", i * kFramesPerSegment + kFramesPerSegment - 1},
                    {"category", "Client work"},
                    {"title", "Task " + std::to_string(i)},
                    {"detail", "Worked on part " + std::to_string(i)},
                    {"project", nullptr}});
  }
  const std::string summary = testsupport::chatReply(
      nlohmann::json{{"narrative", "A day of forty tasks."}, {"segments", segs}}.dump());
  std::string attribution;
  testsupport::ChatEndpoint chat([&](const nlohmann::json& body) -> std::pair<int, std::string> {
    const std::string system = body["messages"][0]["content"];
    return {200, system == AttributionPrompt::kSystem ? attribution : summary};
  });

  // Even segments show a repository some project names; odd ones only a window title.
  const int64_t dayStart = UIFormat::startOfDayMs(1'765'700'000'000);
  int64_t ts = dayStart + int64_t{8} * 3'600'000;
  std::vector<SynthFrame> frames;
  for (int i = 0; i < kSegments; ++i) {
    const std::string repo = i % 2 == 0 ? "repo-" + std::to_string((i / 2 % 6) * 2) : "";
    const std::string signals =
        R"(app="Code" window="Task )" + std::to_string(i) + R"(" repo=")" + repo + R"(" idle="1s")";
    for (int f = 0; f < kFramesPerSegment; ++f, ts += 20'000) {
      frames.push_back({.ts = ts,
                        .signals = signals,
                        .category = "work",
                        .description = "Task",
                        .ocr = "",
                        .content = ""});
    }
  }
  Folder folder;
  prefill(folder.path + "/data", frames);
  AppCore core(partsFor(folder.path + "/data", chat.base()));
  Store& store = core.store();
  const int64_t client = store.catalog().createClient("Acme", std::nullopt, "EUR");
  std::vector<int64_t> projects;
  for (int p = 0; p < 12; ++p) {
    Hints hints;
    if (p % 2 == 0) hints.repoPaths = {"repo-" + std::to_string(p)};
    projects.push_back(
        store.catalog().createProject({.clientId = client,
                                       .name = "Project " + std::to_string(p),
                                       .description = "Engagement " + std::to_string(p),
                                       .billable = true,
                                       .currency = "EUR",
                                       .hints = hints}));
  }
  for (int k = 1; k <= kSegments / 2; ++k) {
    attribution += std::to_string(k) + ": " + std::to_string(projects[k % 12]) + "\n";
  }
  attribution = testsupport::chatReply(attribution);
  const int64_t to = ts + 20'000;
  core.synthesizeCached(dayStart, to);  // fills the cache, as the live narrative would

  int64_t written = 0;
  for (auto _ : state) {
    const std::size_t logged = core.networkLog().size();
    const auto started = std::chrono::steady_clock::now();
    written = core.runAttributionSync(dayStart, to, std::nullopt).written;
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double model = 0;
    const auto entries = core.networkLog();
    for (std::size_t i = logged; i < entries.size(); ++i) {
      model += static_cast<double>(entries[i].latencyMs) / 1000.0;
    }
    state.SetIterationTime(std::max(total - model, 0.0));
  }
  state.counters["blocks"] = static_cast<double>(written);
}
BENCHMARK(BM_Attribution40SegmentDay)->UseManualTime()->Unit(benchmark::kMillisecond);

// A generated year (250,000 frames, 700,000 observations), opened by a core.
struct Year {
  Folder folder;
  std::string dataDir = folder.path + "/data";
  bench::YearData data;
  std::unique_ptr<AppCore> core;

  Year() {
    std::filesystem::create_directories(dataDir);
    bench::YearOptions options;
    if (smallFill()) {
      options.days = 7;
      options.frames = 2'000;
      options.captures = 5'000;
    }
    data = bench::generateYear(dataDir + "/tavro-raw.sqlite", options);
    core = std::make_unique<AppCore>(partsFor(dataDir, "http://127.0.0.1:9/v1"));
    core->drainBackgroundWork();
  }
};

Year& year() {
  static Year y;
  return y;
}

// Each read a view makes while it draws (the Record page banner, the menu-bar header, the
// General tab, the AI Provider page, the clients page).
template <typename Read>
void drawRead(benchmark::State& state, Read read) {
  AppCore& core = *year().core;
  for (auto _ : state) benchmark::DoNotOptimize(read(core));
}

void BM_ViewRead_CapturesCountSince(benchmark::State& state) {
  const int64_t since = year().data.lastDayFromMs;
  drawRead(state, [since](AppCore& c) { return c.capturesCountSince(since); });
}
void BM_ViewRead_ListCategories(benchmark::State& state) {
  drawRead(state, [](AppCore& c) { return c.listCategories(); });
}
void BM_ViewRead_ProviderSettings(benchmark::State& state) {
  drawRead(state, [](AppCore& c) { return c.providerSettings(); });
}
void BM_ViewRead_ProfileTexts(benchmark::State& state) {
  drawRead(state, [](AppCore& c) { return c.profileRole() + c.profileSummary(); });
}
void BM_ViewRead_EditableRules(benchmark::State& state) {
  drawRead(state, [](AppCore& c) { return c.editableRules(); });
}
void BM_ViewRead_ListClientsAndProjects(benchmark::State& state) {
  drawRead(state, [](AppCore& c) { return c.listClients().size() + c.listProjects().size(); });
}
void BM_ViewRead_ProjectTotals(benchmark::State& state) {
  drawRead(state, [](AppCore& c) { return c.projectTotals(); });
}
void BM_ViewRead_NetworkLog(benchmark::State& state) {
  drawRead(state, [](AppCore& c) { return c.networkLog(); });
}
void BM_ViewRead_LiveNarrativeFor(benchmark::State& state) {
  drawRead(state, [](AppCore& c) { return c.liveNarrativeFor(0); });
}
BENCHMARK(BM_ViewRead_CapturesCountSince)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewRead_ListCategories)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewRead_ProviderSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewRead_ProfileTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewRead_EditableRules)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewRead_ListClientsAndProjects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewRead_ProjectTotals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewRead_NetworkLog)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewRead_LiveNarrativeFor)->Unit(benchmark::kMicrosecond);

}  // namespace
