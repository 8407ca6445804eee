#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "domain/Git.h"
#include "domain/GitContext.h"
#include "seams/LocalFileProbe.h"

using namespace tavro;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kNow = 1'780'000'000'000;

// 200 repositories under two roots, half of them one folder deeper, each with a git
// folder holding HEAD, index and logs/HEAD, and a few ordinary folders beside them.
struct Workspace {
  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "tavro-bench-git-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    for (int i = 0; i < 200; ++i) {
      const std::string base = root + (i % 2 ? "/code" : "/work");
      const std::string repo = base + (i % 4 < 2 ? "" : "/group" + std::to_string(i % 10)) +
                               "/repo-" + std::to_string(i);
      fs::create_directories(repo + "/.git/logs");
      fs::create_directories(repo + "/src");
      for (const char* f : {"/.git/HEAD", "/.git/index", "/.git/logs/HEAD"})
        std::ofstream(repo + f) << "x";
    }
    for (int i = 0; i < 20; ++i)
      fs::create_directories(root + "/work/notes-" + std::to_string(i) + "/a");
    fs::create_directories(root + "/work/repo-40/src/deep");
    std::ofstream(root + "/work/repo-40/src/deep/main.rs") << "fn main() {}";
  }
  ~Workspace() { fs::remove_all(root); }
  std::string root;
};

const Workspace& workspace() {
  static const Workspace w;
  return w;
}

GitContext context() {
  const auto& w = workspace();
  return GitContext(std::make_shared<const LocalFileProbe>(), {w.root + "/work", w.root + "/code"},
                    2, 600000, w.root);
}

}  // namespace

// A coding window whose title names one repository as a word: scan, then name match.
static void BM_ResolveByName200Repos(benchmark::State& state) {
  const GitContext ctx = context();
  const std::optional<std::string> title = "lib.rs — repo-187 — Visual Studio Code";
  for (auto _ : state) benchmark::DoNotOptimize(ctx.resolve(title, kNow));
}
BENCHMARK(BM_ResolveByName200Repos)->Unit(benchmark::kMicrosecond);

// A title that names nothing: scan, no match, then the most recent repository.
static void BM_ResolveByRecency200Repos(benchmark::State& state) {
  const GitContext ctx = context();
  const std::optional<std::string> title = "zsh — 80x24";
  for (auto _ : state) benchmark::DoNotOptimize(ctx.resolve(title, kNow));
}
BENCHMARK(BM_ResolveByRecency200Repos)->Unit(benchmark::kMicrosecond);

// A title with an absolute path: the mount table and a short walk, no scan.
static void BM_ResolveByTitlePath(benchmark::State& state) {
  const GitContext ctx = context();
  const std::optional<std::string> title =
      workspace().root + "/work/repo-40/src/deep/main.rs - nvim";
  for (auto _ : state) benchmark::DoNotOptimize(ctx.resolve(title, kNow));
}
BENCHMARK(BM_ResolveByTitlePath)->Unit(benchmark::kMicrosecond);
