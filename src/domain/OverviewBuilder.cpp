/*
 * Turns a stream of rows in ascending time into an Overview by charging each row the time until
 * the next row starts, or until `toMs` for the last one. `add` first flushes the pending previous
 * row with the new row's timestamp, then records which repository, day and application totals the
 * new row will charge. `finish` flushes the last row, then sorts and packs the day, repository and
 * application maps into the result. Repository time counts every non-idle row with a repository,
 * but active time, days and applications count only selected rows. Counted idle rows add to idle
 * time alone.
 */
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

// Together with `std::equal_to<>`, lets `find` take a `string_view` without building a
// `std::string` key first.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <typename V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// Per local day; `active` once a counted, non-idle row fell on it, which puts the day on
// the calendar.
struct DayTotals {
  int64_t ms = 0;
  bool active = false;
};

struct RepoTotals {
  std::string name;  // as first seen
  int64_t ms = 0;
  // Days live in the accumulator's day map, whose entries never move.
  std::unordered_set<const DayTotals*> days;
  // Consecutive rows mostly share a day, so this skips the set insert while a run of one day
  // lasts.
  const DayTotals* lastDay = nullptr;
};

struct AppTotals {
  std::string name;
  int64_t ms = 0;
};

// Canonically equivalent names are one key. Names are nearly always ASCII, which is
// already composed, so only the rest pays for normalisation.
template <typename V>
V& entry(TextMap<V>& map, std::string_view name, std::string& scratch) {
  // `key` may point into `scratch`, so it must be copied into the map before the next call
  // overwrites `scratch`.
  std::string_view key = name;
  if (!Ascii::isAscii(name)) {
    scratch = Unicode::nfc(name);
    key = scratch;
  }
  auto it = map.find(key);
  if (it == map.end()) {
    it = map.emplace(std::string(key), V{}).first;
    // The map key is the normalised form, but the shown name keeps the spelling of the first row
    // that created the entry.
    it->second.name = std::string(name);
  }
  return it->second;
}

// Equal times fall back to the name, so the order does not depend on hash-map iteration.
bool byTimeThenName(const NamedStat& a, const NamedStat& b) {
  if (a.activeMs != b.activeMs) return a.activeMs > b.activeMs;
  return a.name < b.name;  // std::string compares bytes as unsigned values
}

}  // namespace

struct Accumulator::State {
  Overview out;
  TextMap<RepoTotals> repos;
  TextMap<AppTotals> apps;
  TextMap<DayTotals> days;
  std::string lastDayKey;
  // Stays valid because unordered_map nodes never move on rehash; the null check keeps a first
  // empty day key from matching the empty `lastDayKey`.
  DayTotals* lastDay = nullptr;
  std::string scratch;

  // The previous row, whose time counts once the next row (or the end) says how long it
  // lasted.
  bool pending = false;
  int64_t ts = 0;
  bool counted = false;
  bool idle = false;
  RepoTotals* repo = nullptr;
  DayTotals* day = nullptr;
  AppTotals* app = nullptr;

  DayTotals& dayOf(std::string_view key) {
    if (lastDay != nullptr && key == lastDayKey) return *lastDay;
    auto it = days.find(key);
    if (it == days.end()) it = days.emplace(std::string(key), DayTotals{}).first;
    lastDayKey.assign(key);
    lastDay = &it->second;
    return *lastDay;
  }

  void flush(int64_t end) {
    if (!pending) return;
    pending = false;
    // Lowered to five minutes, raised to zero; unsigned so that far-off corrupt times
    // cannot overflow the difference.
    int64_t dwell = 0;
    // Example: a row at 1000 followed by one at 61000 dwells 60000 ms; a gap above `kMaxDwellMs`
    // is cut to it; a later row with an equal or earlier time gives 0.
    if (end > ts) {
      const uint64_t d = static_cast<uint64_t>(end) - static_cast<uint64_t>(ts);
      dwell = d > static_cast<uint64_t>(kMaxDwellMs) ? kMaxDwellMs : static_cast<int64_t>(d);
    }
    // Charged before the `counted` test, so the project list covers every repository even under a
    // selection.
    if (repo != nullptr) repo->ms += dwell;
    if (!counted) return;
    if (idle) {
      out.idleMs += dwell;
      return;
    }
    out.totalActiveMs += dwell;
    day->ms += dwell;
    if (app != nullptr) app->ms += dwell;
  }
};

Accumulator::Accumulator(std::optional<std::string> selected) : state_(std::make_unique<State>()) {
  state_->out.selected = std::move(selected);
}

Accumulator::~Accumulator() = default;

void Accumulator::add(const OverviewRowView& row) {
  State& s = *state_;
  // Must run before the pending fields are overwritten, so the previous row is charged up to this
  // row's time.
  s.flush(row.ts);
  const std::string_view repo = Estimate::signalView(row.signals, "repo").value_or("");
  s.pending = true;
  s.ts = row.ts;
  s.idle = row.category == "idle";
  s.repo = nullptr;
  s.day = nullptr;
  s.app = nullptr;
  const auto& selected = s.out.selected;
  // Under a selection, a row without a repository compares "" and is not counted.
  s.counted = !selected || Ascii::equalIgnoringCase(repo, *selected);
  if (s.idle) return;

  DayTotals& day = s.dayOf(row.day);
  if (!repo.empty()) {
    RepoTotals& r = entry(s.repos, repo, s.scratch);
    if (r.lastDay != &day) {
      r.days.insert(&day);
      r.lastDay = &day;
    }
    s.repo = &r;
  }
  if (!s.counted) return;
  day.active = true;
  s.day = &day;
  const std::string_view app = Estimate::signalView(row.signals, "app").value_or("");
  if (!app.empty()) s.app = &entry(s.apps, app, s.scratch);
}

Overview Accumulator::finish(int64_t toMs) {
  State& s = *state_;
  s.flush(toMs);
  Overview out = std::move(s.out);

  for (const auto& [date, day] : s.days) {
    if (day.active) out.calendar.push_back(DayCell{date, day.ms});
  }
  std::sort(out.calendar.begin(), out.calendar.end(),
            [](const DayCell& a, const DayCell& b) { return a.date < b.date; });
  for (const DayCell& cell : out.calendar) {
    // With the calendar in ascending date order, `>=` lets the later of two equally busy days win.
    if (!out.busiestDate || cell.activeMs >= out.busiestMs) {
      out.busiestDate = cell.date;
      out.busiestMs = cell.activeMs;
    }
  }
  out.activeDays = static_cast<int64_t>(out.calendar.size());

  out.projects.reserve(s.repos.size());
  for (auto& [key, r] : s.repos) {
    // The size of the set is the number of distinct days the repository appeared on.
    out.projects.push_back(NamedStat{std::move(r.name), r.ms, static_cast<int64_t>(r.days.size())});
  }
  std::sort(out.projects.begin(), out.projects.end(), byTimeThenName);

  out.apps.reserve(s.apps.size());
  for (auto& [key, a] : s.apps) out.apps.push_back(NamedStat{std::move(a.name), a.ms, 0});
  std::sort(out.apps.begin(), out.apps.end(), byTimeThenName);
  if (out.apps.size() > 8) out.apps.resize(8);
  return out;
}

Overview build(const std::vector<OverviewRow>& rows, int64_t toMs,
               const std::optional<std::string>& selected) {
  Accumulator acc(selected);
  for (const OverviewRow& row : rows) acc.add({row.ts, row.day, row.category, row.signals});
  return acc.finish(toMs);
}

}  // namespace tavro::OverviewBuilder
