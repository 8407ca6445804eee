/*
 * Keeps a packed per-hour copy of each estimated, categorised frame's time, category, app and
 * repo. SQLite triggers on screenshot note every touched hour in overview_stale, and refresh
 * repacks those hours and then empties the table. migrate creates the name, hour and stale tables
 * and the triggers inside one savepoint, and when the hour table is new it marks every existing
 * hour stale. packHour interns texts into overview_name through NameIds and writes one blob per
 * hour. forEach loads every name once, walks the hour rows covering the span, decodes four LEB128
 * numbers per frame and rebuilds an app and repo signals text for its callback.
 */
#include "store/OverviewHours.h"

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/SignalFields.h"

namespace tavro::OverviewHours {

namespace {

constexpr int64_t kHourMs = 3'600'000;
// hourOf's answer for times too close to the minimum to round down; refresh skips that hour.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// The start of the hour a time falls in, rounded down, as the triggers work it out.
#define TAVRO_HOUR_OF(ts) "(" ts " - ((" ts " % 3600000) + 3600000) % 3600000)"

// Names get integer ids so each packed frame stores numbers; UNIQUE lets idOf insert with ON
// CONFLICT DO NOTHING.
const char* const kCreateName =
    "CREATE TABLE IF NOT EXISTS overview_name (id INTEGER PRIMARY KEY, "
    "name TEXT NOT NULL UNIQUE)";
// One row per hour start; frames holds the LEB128 packing.
const char* const kCreateHour =
    "CREATE TABLE IF NOT EXISTS overview_hour (hour_ms INTEGER PRIMARY KEY, frames BLOB NOT NULL)";
// Any type, so that a frame at a time no hour can hold never fails the write that notes it.
const char* const kCreateStale =
    "CREATE TABLE IF NOT EXISTS overview_stale (hour_ms NOT NULL UNIQUE)";

#define TAVRO_COUNTED(row) row ".estimated_at IS NOT NULL AND " row ".category IS NOT NULL"

// Only frames that are estimated and have a category are counted; INSERT OR IGNORE against the
// UNIQUE column notes each hour once.
const char* const kCreateAddedTrigger =
    "CREATE TRIGGER IF NOT EXISTS overview_frame_added AFTER INSERT ON screenshot "
    "WHEN " TAVRO_COUNTED("NEW") " BEGIN "
    "INSERT OR IGNORE INTO overview_stale (hour_ms) VALUES " TAVRO_HOUR_OF("NEW.ts") "; END";
// Both the old and the new hour are noted, so a frame that moves hours, or enters or leaves the
// counted state, repacks both.
const char* const kCreateChangedTrigger =
    "CREATE TRIGGER IF NOT EXISTS overview_frame_changed "
    "AFTER UPDATE OF ts, signals, category, estimated_at ON screenshot "
    "WHEN (" TAVRO_COUNTED("OLD") ") OR (" TAVRO_COUNTED("NEW") ") BEGIN "
    "INSERT OR IGNORE INTO overview_stale (hour_ms) VALUES " TAVRO_HOUR_OF(
        "OLD.ts") ", " TAVRO_HOUR_OF("NEW.ts") "; END";
const char* const kCreateRemovedTrigger =
    "CREATE TRIGGER IF NOT EXISTS overview_frame_removed AFTER DELETE ON screenshot "
    "WHEN " TAVRO_COUNTED("OLD") " BEGIN "
    "INSERT OR IGNORE INTO overview_stale (hour_ms) VALUES " TAVRO_HOUR_OF("OLD.ts") "; END";

#undef TAVRO_COUNTED
#undef TAVRO_HOUR_OF

// The order of the frames' own covering index, so ties read as they always have.
const char* const kHourFrames =
    "SELECT ts, category, signals FROM screenshot WHERE ts>=? AND ts<? AND estimated_at IS NOT "
    "NULL AND category IS NOT NULL ORDER BY ts, category, signals, estimated_at, id";

// Same formula as the SQL macro: % keeps the sign of ts in both C++ and SQLite, so adding an hour
// and taking % again gives 0 to 3599999. For ts -1 that is 3599999, giving hour -3600000.
int64_t hourOf(int64_t ts) {
  if (ts < kMin + kHourMs) return kMin;
  return ts - ((ts % kHourMs) + kHourMs) % kHourMs;
}

// A frame is packed as four unsigned LEB128 numbers: its time after the hour's start, its
// category's name id, and its app's and repo's name ids (0 when the field is absent).
void putNumber(std::string& out, uint64_t n) {
  // Seven bits at a time, low bits first, the high bit set on every byte but the last: 300 becomes
  // 0xAC 0x02.
  while (n >= 0x80) {
    out.push_back(static_cast<char>((n & 0x7f) | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
}

// False when the input ends mid-number or ten bytes all carry the continuation bit.
bool getNumber(std::string_view& in, uint64_t& n) {
  n = 0;
  for (int shift = 0; shift < 64 && !in.empty(); shift += 7) {
    const auto byte = static_cast<unsigned char>(in.front());
    in.remove_prefix(1);
    n |= static_cast<uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

// Caches each name's id for one refresh; a name not yet cached is inserted if absent and then
// looked up, and a failed look-up gives 0, which forEach reads as no name.
class NameIds {
 public:
  explicit NameIds(DbConnection& db) : db_(db) {}

  int64_t idOf(std::string_view name) {
    auto [it, added] = ids_.try_emplace(std::string(name), 0);
    if (!added) return it->second;
    db_.execute("INSERT INTO overview_name (name) VALUES (?) ON CONFLICT(name) DO NOTHING", {name});
    it->second = db_.fetchInt64("SELECT id FROM overview_name WHERE name=?", {name}).value_or(0);
    return it->second;
  }

 private:
  DbConnection& db_;
  std::unordered_map<std::string, int64_t> ids_;
};

void packHour(DbConnection& db, NameIds& names, int64_t hour) {
  std::string packed;
  // Clamped so the hour's end never overflows past the maximum.
  const int64_t end = hour > kMax - kHourMs ? kMax : hour + kHourMs;
  db.forEachRow(kHourFrames, {hour, end}, [&](const DbRowView& r) {
    const std::string_view signals = r.textView(2);
    const auto app = SignalFields::view(signals, "app");
    const auto repo = SignalFields::view(signals, "repo");
    // The offset is 0 to 3599999, since the query only selects times in [hour, hour + 1h).
    putNumber(packed, static_cast<uint64_t>(r.int64(0) - hour));
    putNumber(packed, static_cast<uint64_t>(names.idOf(r.textView(1))));
    putNumber(packed, app ? static_cast<uint64_t>(names.idOf(*app)) : 0);
    putNumber(packed, repo ? static_cast<uint64_t>(names.idOf(*repo)) : 0);
  });
  // An hour with no counted frames left loses its row instead of keeping an empty blob.
  if (packed.empty()) {
    db.execute("DELETE FROM overview_hour WHERE hour_ms=?", {hour});
    return;
  }
  // Stored as a blob rather than text, matching the column's BLOB declaration.
  db.execute("INSERT OR REPLACE INTO overview_hour (hour_ms, frames) VALUES (?, CAST(? AS BLOB))",
             {hour, std::move(packed)});
}

}  // namespace

void migrate(DbConnection& db) {
  // Checked before the creates run, since afterwards the table always exists.
  const bool fresh =
      db.fetchInt64("SELECT COUNT(*) FROM sqlite_master WHERE name='overview_hour'").value_or(0) ==
      0;
  // Creates, seeding and the first refresh succeed or are undone together; on failure the
  // savepoint is rolled back and released, then the error passes on.
  db.execute("SAVEPOINT overview_hours");
  try {
    for (const char* create : {kCreateName, kCreateHour, kCreateStale, kCreateAddedTrigger,
                               kCreateChangedTrigger, kCreateRemovedTrigger}) {
      db.execute(create);
    }
    if (fresh) {
      // Same hour formula as the triggers, so seeded hours match the ones they note.
      db.execute(
          "INSERT OR IGNORE INTO overview_stale (hour_ms) SELECT DISTINCT ts - ((ts % 3600000) + "
          "3600000) % 3600000 FROM screenshot WHERE estimated_at IS NOT NULL AND category IS NOT "
          "NULL");
    }
    refresh(db);
  } catch (...) {
    try {
      db.execute("ROLLBACK TO overview_hours");
      db.execute("RELEASE overview_hours");
    } catch (...) {
    }
    throw;
  }
  db.execute("RELEASE overview_hours");
}

bool stale(DbConnection& db) {
  return db.fetchInt64("SELECT EXISTS (SELECT 1 FROM overview_stale)").value_or(0) != 0;
}

void refresh(DbConnection& db) {
  std::vector<int64_t> hours;
  bool any = false;
  // hour_ms has no type, so a non-integer value is read but not packed; it is still removed by the
  // final delete.
  db.forEachRow("SELECT hour_ms, typeof(hour_ms)='integer' FROM overview_stale", {},
                [&](const DbRowView& r) {
                  any = true;
                  if (r.int64(1) != 0) hours.push_back(r.int64(0));
                });
  // No stale rows means no name cache and no delete.
  if (!any) return;
  NameIds names(db);
  for (const int64_t hour : hours) {
    // A time that no hour start can be made of: its frames stay out of the statistics.
    if (hour != hourOf(hour) || hour == kMin) continue;
    packHour(db, names, hour);
  }
  // Runs after every packHour has succeeded, so nothing is forgotten while unpacked.
  db.execute("DELETE FROM overview_stale");
}

void forEach(DbConnection& db, int64_t from, int64_t to,
             const std::function<void(const Frame&)>& fn) {
  // An empty or reversed span reads nothing.
  if (from >= to) return;
  std::unordered_map<uint64_t, std::string> names;
  // All names are loaded once, so decoding never queries per frame.
  db.forEachRow("SELECT id, name FROM overview_name", {}, [&](const DbRowView& r) {
    names.emplace(static_cast<uint64_t>(r.int64(0)), r.text(1));
  });
  const auto nameOf = [&](uint64_t id) -> const std::string* {
    if (id == 0) return nullptr;
    const auto it = names.find(id);
    return it == names.end() ? nullptr : &it->second;
  };

  // Consecutive frames mostly share their app and repo: their fields are written once.
  uint64_t lastApp = std::numeric_limits<uint64_t>::max();
  uint64_t lastRepo = lastApp;
  std::string signals;
  db.forEachRow(
      "SELECT hour_ms, frames FROM overview_hour WHERE hour_ms>=? AND hour_ms<? ORDER BY hour_ms",
      {hourOf(from), to}, [&](const DbRowView& r) {
        const int64_t hour = r.int64(0);
        std::string_view in = r.textView(1);
        uint64_t offset = 0;
        uint64_t category = 0;
        uint64_t app = 0;
        uint64_t repo = 0;
        while (!in.empty()) {
          // A damaged hour ends where its packing stops making sense.
          if (!getNumber(in, offset) || !getNumber(in, category) || !getNumber(in, app) ||
              !getNumber(in, repo) || offset >= static_cast<uint64_t>(kHourMs)) {
            // Only this hour row is abandoned; later rows are still read.
            return;
          }
          const int64_t ts = hour + static_cast<int64_t>(offset);
          const std::string* categoryName = nameOf(category);
          // Frames outside the span or with an unknown category id are skipped, and the last app
          // and repo stay as they were.
          if (ts < from || ts >= to || categoryName == nullptr) continue;
          if (app != lastApp || repo != lastRepo) {
            lastApp = app;
            lastRepo = repo;
            signals.clear();
            if (const std::string* name = nameOf(app)) signals += "app=\"" + *name + "\"";
            if (const std::string* name = nameOf(repo)) {
              if (!signals.empty()) signals += ' ';
              signals += "repo=\"" + *name + "\"";
            }
          }
          fn({ts, *categoryName, signals});
        }
      });
}

}  // namespace tavro::OverviewHours
