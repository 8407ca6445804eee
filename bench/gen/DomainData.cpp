#include "gen/DomainData.h"

#include <ctime>
#include <random>

#include <fmt/format.h>

namespace tavro::BenchGen {

std::string ocrText(std::size_t bytes, uint32_t seed) {
  static const std::vector<std::string> words = {
      "the",    "invoice",   "project",     "function",     "return",
      "const",  "value",     "Settings",    "src/main.cpp", "2026-03-01",
      "42",     "Pull",      "request",     "#1234",        "merged",
      "into",   "main",      "(draft)",     "Reviewers:",   "build",
      "passed", "in",        "3m",          "12s",          "—",
      "Total:", "$1,250.00", "Überweisung", "café",         "https://example.com/docs/api",
      "TODO:",  "fix",       "flaky",       "test"};
  static const std::vector<std::string> secrets = {
      "jane.doe@example.com", "sk-proj-3f9a8b7c6d5e4f3a2b1c",
      "ghp_16C7e42F292c6912E7710c838347Ae178B4a", "AKIAIOSFODNN7EXAMPLE",
      "token=a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8",
      // One token, split only for the line length.
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
      "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_"
      "XgL0n3I9PlFUP0THsR8U"};
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(bytes + 64);
  std::size_t n = 0;
  while (out.size() < bytes) {
    if (!out.empty()) out += (++n % 12 == 0) ? '\n' : ' ';
    if (rng() % 60 == 0) {
      out += secrets[rng() % secrets.size()];
    } else {
      out += words[rng() % words.size()];
    }
  }
  return out;
}

std::vector<OverviewRow> overviewRows(std::size_t count, int64_t endMs, uint32_t seed) {
  std::mt19937 rng(seed);
  const int64_t yearMs = 365LL * 24 * 3600 * 1000;
  const int64_t step = yearMs / static_cast<int64_t>(count);
  std::vector<OverviewRow> rows;
  rows.reserve(count);
  int64_t ts = endMs - yearMs;
  for (std::size_t i = 0; i < count; ++i) {
    ts += static_cast<int64_t>(rng() % static_cast<uint32_t>(2 * step));
    const auto secs = static_cast<time_t>(ts / 1000);
    tm parts{};
    localtime_r(&secs, &parts);
    const bool idle = rng() % 10 == 0;
    const std::string repo = rng() % 3 == 0 ? "" : fmt::format("repo-{}", rng() % 30);
    const std::string app = fmt::format("App {}", rng() % 20);
    rows.push_back(OverviewRow{
        ts, fmt::format("{:04}-{:02}-{:02}", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
        idle ? "idle" : "work",
        fmt::format("app=\"{}\" window=\"main.rs — {} — editing a file\" repo=\"{}\" idle=\"{}s\"",
                    app, repo, repo, idle ? 300 : 2)});
  }
  return rows;
}

}  // namespace tavro::BenchGen
