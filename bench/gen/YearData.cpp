#include "gen/YearData.h"

#include <fmt/format.h>

#include <array>
#include <random>
#include <vector>

#include "store/Database.h"
#include "store/OverviewHours.h"
#include "store/Store.h"

namespace tavro::bench {

namespace {

constexpr int64_t kDayMs = 86'400'000;
// Recording runs from 08:30 to 17:30 each day.
constexpr int64_t kWorkStartMs = int64_t{8} * 3'600'000 + 1'800'000;
constexpr int64_t kWorkSpanMs = int64_t{9} * 3'600'000;

struct AppWindow {
  const char* app;
  const char* title;
  const char* repo;
};

const std::array<AppWindow, 8> kWindows{{
    {"Code", "parser.cpp - acme-api", "acme-api"},
    {"Terminal", "make test", "acme-api"},
    {"Firefox", "Pull request #412 - github.com", ""},
    {"Code", "Invoice.swift - ledger", "ledger"},
    {"Slack", "#client-acme", ""},
    {"Mail", "Inbox (3)", ""},
    {"Figma", "Landing page v2", ""},
    {"Firefox", "YouTube - Lecture 7", ""},
}};

// Months of 30 days from the first day.
int64_t monthOf(int day) { return day / 30; }

std::vector<std::string> textPool(int bytes, std::mt19937_64& rng) {
  static const std::array<const char*, 16> words{
      "function", "return",  "invoice", "client", "the",   "parser", "token",  "const",
      "review",   "meeting", "budget",  "commit", "merge", "deploy", "status", "résumé"};
  std::vector<std::string> pool;
  for (int i = 0; i < 32; ++i) {
    std::string text;
    text.reserve(static_cast<size_t>(bytes) + 16);
    while (static_cast<int>(text.size()) < bytes) {
      text += words[rng() % words.size()];
      text += (rng() % 9 == 0) ? '\n' : ' ';
    }
    text.resize(static_cast<size_t>(bytes));
    pool.push_back(std::move(text));
  }
  return pool;
}

}  // namespace

YearData describeYear(const YearOptions& options) {
  YearData out;
  out.fromMs = options.startMs;
  out.toMs = options.startMs + options.days * kDayMs;
  out.lastDayFromMs = out.toMs - kDayMs;
  out.lastDayToMs = out.toMs;
  out.midDayFromMs = options.startMs + (options.days / 2) * kDayMs;
  out.midDayToMs = out.midDayFromMs + kDayMs;
  out.midWeekToMs = out.midDayFromMs + 7 * kDayMs;
  out.midInvoiceId = monthOf(options.days / 2) + 1;
  out.frames = options.frames / options.days * options.days;
  out.captures = options.captures / options.days * options.days;
  out.blocks = static_cast<int64_t>(options.blocksPerDay) * options.days;
  return out;
}

YearData generateYear(const std::string& path, const YearOptions& options) {
  { Store setUp(path); }

  const YearData out = describeYear(options);
  std::mt19937_64 rng(20250101);
  const auto pool = textPool(options.ocrBytes, rng);
  const int64_t framesPerDay = options.frames / options.days;
  const int64_t capturesPerDay = options.captures / options.days;
  const int64_t firstWaiting = out.frames - options.pendingFrames;

  auto db = Database::openFile(path);
  db->withoutTransaction([](DbConnection& c) { c.execute("PRAGMA synchronous=OFF"); });
  db->write([&](DbConnection& c) {
    std::vector<int64_t> projects;
    for (int ci = 0; ci < 4; ++ci) {
      c.execute("INSERT INTO client (name, default_rate, currency) VALUES (?,?,?)",
                {fmt::format("Client {}", ci), 100.0 + ci * 10, "EUR"});
      const int64_t client = c.lastInsertRowId();
      for (int pi = 0; pi < 3; ++pi) {
        c.execute(
            "INSERT INTO project (client_id,name,billable,currency,hints_json) VALUES "
            "(?,?,1,'EUR',?)",
            {client, fmt::format("Project {}-{}", ci, pi),
             R"({"appNames":[],"domains":[],"keywords":["acme"],"repoPaths":["acme-api"]})"});
        projects.push_back(c.lastInsertRowId());
      }
    }

    int64_t frame = 0;
    int64_t invoice = 0;
    for (int day = 0; day < options.days; ++day) {
      const int64_t dayStart = options.startMs + day * kDayMs + kWorkStartMs;
      // Invoice ids follow the months, so the middle month's id is known in advance.
      while (invoice < monthOf(day) + 1) {
        c.execute(
            "INSERT INTO invoice (number, client_id, period_from, period_to, status, "
            "created_ms) VALUES (?, 1, ?, ?, 'sent', ?)",
            {fmt::format("INV-{:04d}", invoice + 1), dayStart, dayStart + 30 * kDayMs, dayStart});
        ++invoice;
      }
      for (int64_t i = 0; i < capturesPerDay; ++i) {
        const auto& w = kWindows[rng() % kWindows.size()];
        const int64_t ts = dayStart + i * kWorkSpanMs / capturesPerDay;
        c.execute("INSERT INTO raw_capture (app, title, ts, repo) VALUES (?, ?, ?, ?)",
                  {w.app, w.title, ts, *w.repo ? DbValue(w.repo) : DbValue()});
      }
      for (int64_t i = 0; i < framesPerDay; ++i, ++frame) {
        const auto& w = kWindows[rng() % kWindows.size()];
        const int64_t ts = dayStart + i * kWorkSpanMs / framesPerDay;
        const int idle = (rng() % 10 == 0) ? 180 : static_cast<int>(rng() % 30);
        const std::string signals = fmt::format(R"(app="{}" window="{}" repo="{}" idle="{}s")",
                                                w.app, w.title, w.repo, idle);
        c.execute("INSERT INTO screenshot (ts, path, signals, content) VALUES (?, ?, ?, ?)",
                  {ts, fmt::format("/data/screenshots/{}.png", ts), signals, "focused text"});
        const int64_t id = c.lastInsertRowId();
        if (frame < firstWaiting) {
          c.execute(
              "UPDATE screenshot SET category=?, description=?, ocr_text=?, estimated_at=? "
              "WHERE id=?",
              {idle >= 120 ? "idle" : "work", w.title, pool[rng() % pool.size()], ts + 2000, id});
          // As the store does with each estimate, so the statistics' pages lie among the
          // frames' as they do in a recorded file.
          OverviewHours::refresh(c);
        }
      }
      for (int b = 0; b < options.blocksPerDay; ++b) {
        const int64_t start = dayStart + b * kWorkSpanMs / options.blocksPerDay;
        const int64_t end = start + kWorkSpanMs / options.blocksPerDay;
        const bool billable = rng() % 4 != 0;
        c.execute(
            "INSERT INTO work_block (project_id,start_ms,end_ms,duration_ms,summary,category,"
            "evidence_json,billable,confidence,status,source,invoice_id) VALUES "
            "(?,?,?,?,?,?,?,?,?,'suggested','cascade',?)",
            {projects[rng() % projects.size()], start, end, end - start, "Worked on the parser",
             "Client work", R"(["repo:acme-api"])", billable, 0.85,
             billable ? DbValue(invoice) : DbValue()});
      }
    }
  });
  return out;
}

}  // namespace tavro::bench
