#include "domain/OverviewBuilder.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "domain/Estimate.h"
#include "text/Ascii.h"
#include "text/Unicode.h"

namespace tavro::OverviewBuilder {

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

struct RepoTotals {
  std::string name;  // as first seen
  int64_t ms = 0;
  std::unordered_set<std::string_view> days;  // views into the rows, which outlive the call
};

struct AppTotals {
  std::string name;
  int64_t ms = 0;
};

// Canonically equivalent names are one key. Names are nearly always ASCII, which is
// already composed, so only the rest pays for normalisation.
template <typename V>
V& entry(TextMap<V>& map, std::string_view name, std::string& scratch) {
  std::string_view key = name;
  if (!Ascii::isAscii(name)) {
    scratch = Unicode::nfc(name);
    key = scratch;
  }
  auto it = map.find(key);
  if (it == map.end()) {
    it = map.emplace(std::string(key), V{}).first;
    it->second.name = std::string(name);
  }
  return it->second;
}

bool byTimeThenName(const NamedStat& a, const NamedStat& b) {
  if (a.activeMs != b.activeMs) return a.activeMs > b.activeMs;
  return a.name < b.name;  // std::string compares bytes as unsigned values
}

}  // namespace

bool eqIgnoreAsciiCase(std::string_view a, std::string_view b) {
  return Ascii::equalIgnoringCase(a, b);
}

Overview build(const std::vector<OverviewRow>& rows, int64_t toMs,
               const std::optional<std::string>& selected) {
  Overview out;
  out.selected = selected;
  TextMap<RepoTotals> repos;
  TextMap<AppTotals> apps;
  std::unordered_map<std::string_view, int64_t> dayMs;
  std::string scratch;

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const OverviewRow& row = rows[i];
    const int64_t end = i + 1 < rows.size() ? rows[i + 1].ts : toMs;
    // Lowered to five minutes, raised to zero; unsigned so that far-off corrupt times
    // cannot overflow the difference.
    int64_t dwell = 0;
    if (end > row.ts) {
      const uint64_t d = static_cast<uint64_t>(end) - static_cast<uint64_t>(row.ts);
      dwell = d > static_cast<uint64_t>(kMaxDwellMs) ? kMaxDwellMs : static_cast<int64_t>(d);
    }
    const std::string_view repo = Estimate::signalView(row.signals, "repo").value_or("");
    const bool idle = row.category == "idle";

    if (!idle && !repo.empty()) {
      RepoTotals& r = entry(repos, repo, scratch);
      r.ms += dwell;
      r.days.insert(row.day);
    }
    if (selected && !eqIgnoreAsciiCase(repo, *selected)) continue;
    if (idle) {
      out.idleMs += dwell;
      continue;
    }
    out.totalActiveMs += dwell;
    dayMs[row.day] += dwell;
    const std::string_view app = Estimate::signalView(row.signals, "app").value_or("");
    if (!app.empty()) entry(apps, app, scratch).ms += dwell;
  }

  out.calendar.reserve(dayMs.size());
  for (const auto& [day, ms] : dayMs) out.calendar.push_back(DayCell{std::string(day), ms});
  std::sort(out.calendar.begin(), out.calendar.end(),
            [](const DayCell& a, const DayCell& b) { return a.date < b.date; });
  for (const DayCell& cell : out.calendar) {
    if (!out.busiestDate || cell.activeMs >= out.busiestMs) {
      out.busiestDate = cell.date;
      out.busiestMs = cell.activeMs;
    }
  }
  out.activeDays = static_cast<int64_t>(dayMs.size());

  out.projects.reserve(repos.size());
  for (auto& [key, r] : repos) {
    out.projects.push_back(NamedStat{std::move(r.name), r.ms, static_cast<int64_t>(r.days.size())});
  }
  std::sort(out.projects.begin(), out.projects.end(), byTimeThenName);

  out.apps.reserve(apps.size());
  for (auto& [key, a] : apps) out.apps.push_back(NamedStat{std::move(a.name), a.ms, 0});
  std::sort(out.apps.begin(), out.apps.end(), byTimeThenName);
  if (out.apps.size() > 8) out.apps.resize(8);
  return out;
}

}  // namespace tavro::OverviewBuilder
