/*
 * Stores window observations and screenshot frames in SQLite, each method wrapping its statements
 * in a named read or write of StoreAccess. A frame is inserted waiting, picked oldest first by
 * nextPendingScreenshot, has its attempts counted, and is then marked estimated, which repacks the
 * hourly overview in that same write through OverviewHours::refresh. The span queries all take
 * half-open [from, to) ranges, and three of them share one filter for estimated frames that have a
 * category. The overview path reads the packed hours rather than the frames, and turns each
 * frame's millisecond time into a local date through LocalDayCache.
 */
#include <ctime>

#include "store/FrameStore.h"

#include <fmt/format.h>

#include <climits>
#include <ctime>

#include "store/OverviewHours.h"

namespace tavro {

namespace {

// Local calendar dates of whole seconds, as SQLite's date(...,'localtime') writes them.
// Every zone offset in use is a multiple of 15 minutes, so one look-up serves a quarter
// hour whose first and last second fall on the same date.
class LocalDayCache {
 public:
  // Valid until the next call.
  const std::string& dayOf(int64_t seconds) {
    // floorDiv instead of plain division, so times before the epoch fall into the bucket below:
    // second -1 lands in bucket -1, not 0.
    const int64_t bucket = floorDiv(seconds, kBucket);
    // An empty day_ marks that nothing is cached, so bucket_ alone is never trusted.
    if (bucket == bucket_ && !day_.empty()) return day_;
    // The bucket's first and last second are formatted; for seconds 1000, bucket 1 spans 900 to
    // 1799.
    std::string first = format(bucket * kBucket);
    // Both ends on one date means every second between them is on that date too, so the bucket is
    // cached.
    if (first == format(bucket * kBucket + kBucket - 1)) {
      bucket_ = bucket;
      day_ = std::move(first);
      return day_;
    }
    // When the two ends differ, nothing is cached and the second is formatted on its own into
    // other_, so the returned reference never points at a string a later cached bucket would
    // overwrite mid-use.
    bucket_ = INT64_MIN;
    day_.clear();
    other_ = format(seconds);
    return other_;
  }

 private:
  static constexpr int64_t kBucket = 900;

  // Rounds toward negative infinity: C++ division truncates toward zero, so -1 / 900 gives 0 with
  // remainder -1, which this corrects to -1.
  static int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
  }

  // Gives YYYY-MM-DD for the zone in force, or an empty string when localtime_r cannot convert the
  // time; tm_year counts from 1900 and tm_mon from 0.
  static std::string format(int64_t seconds) {
    const auto t = static_cast<time_t>(seconds);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) return {};
    return fmt::format("{:04d}-{:02d}-{:02d}", local.tm_year + 1900, local.tm_mon + 1,
                       local.tm_mday);
  }

  // INT64_MIN together with an empty day_ is the nothing-cached state.
  int64_t bucket_ = INT64_MIN;
  std::string day_;
  std::string other_;
};

}  // namespace

namespace {

// The column order is what synthFrameFromRow reads by position, 0 to 5.
const char* const kSynthFrameColumns =
    "SELECT ts, signals, category, description, ocr_text, content FROM screenshot\n";
// Binds two values, from then to, so every query built on it passes them first.
const char* const kEstimatedInSpan =
    "WHERE ts>=? AND ts<? AND estimated_at IS NOT NULL AND category IS NOT NULL\n";

SynthFrame synthFrameFromRow(const DbRowView& r) {
  return SynthFrame{r.int64(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5)};
}

}  // namespace

// Keeps only the value of the outcome and drops the reason tryInsertCapture carries.
int64_t FrameStore::insertCapture(const RawCapture& capture) {
  return tryInsertCapture(capture).value;
}

WriteOutcome<int64_t> FrameStore::tryInsertCapture(const RawCapture& capture) {
  return access_.writeReporting("insertCapture", [&](DbConnection& db) {
    db.execute("INSERT INTO raw_capture (app, title, ts, repo) VALUES (?, ?, ?, ?)",
               {capture.app, capture.title, capture.ts, capture.repo});
    // Read inside the same write as the insert, so the id is the row this statement added.
    return db.lastInsertRowId();
  });
}

int64_t FrameStore::capturesCountSince(int64_t sinceMs) const {
  return access_
      .read("capturesCountSince",
            [&](DbConnection& db) {
              // A failed read counts as no captures.
              return db.fetchInt64("SELECT COUNT(*) FROM raw_capture WHERE ts>=?", {sinceMs});
            })
      .value_or(0);
}

std::vector<RawCapture> FrameStore::recentCaptures(int64_t limit) const {
  return access_.read("recentCaptures", [&](DbConnection& db) {
    std::vector<RawCapture> out;
    db.forEachRow("SELECT app, title, ts, repo FROM raw_capture ORDER BY ts DESC, id DESC LIMIT ?",
                  {limit}, [&](const DbRowView& r) {
                    out.emplace_back(r.text(0), r.optText(1), r.int64(2), r.optText(3));
                  });
    return out;
  });
}

int64_t FrameStore::insertScreenshot(int64_t ts, std::string_view path, std::string_view signals,
                                     const std::optional<std::string>& content) {
  return tryInsertScreenshot(ts, path, signals, content).value;
}

WriteOutcome<int64_t> FrameStore::tryInsertScreenshot(int64_t ts, std::string_view path,
                                                      std::string_view signals,
                                                      const std::optional<std::string>& content) {
  return access_.writeReporting("insertScreenshot", [&](DbConnection& db) {
    db.execute("INSERT INTO screenshot (ts, path, signals, content) VALUES (?, ?, ?, ?)",
               {ts, path, signals, content});
    return db.lastInsertRowId();
  });
}

// A frame waits while estimated_at is NULL; a given-up frame has estimated_at set and is not
// picked again.
std::optional<PendingFrame> FrameStore::nextPendingScreenshot() const {
  return access_.read("nextPendingScreenshot", [&](DbConnection& db) {
    std::optional<PendingFrame> out;
    db.forEachRow(
        "SELECT id, path, signals FROM screenshot WHERE estimated_at IS NULL ORDER BY ts ASC "
        "LIMIT 1",
        {}, [&](const DbRowView& r) {
          out = PendingFrame{r.int64(0), r.text(1), r.text(2)};
        });
    // Stays empty when no frame waits.
    return out;
  });
}

int64_t FrameStore::bumpFrameAttempts(int64_t id) {
  // The increment and the read-back share one write, so no other write lands between them; with no
  // row of that id the update changes nothing and the fetch gives 0.
  return access_.write("bumpFrameAttempts", [&](DbConnection& db) {
    db.execute("UPDATE screenshot SET attempts=attempts+1 WHERE id=?", {id});
    return db.fetchInt64("SELECT attempts FROM screenshot WHERE id=?", {id}).value_or(0);
  });
}

bool FrameStore::markFrameEstimated(int64_t id, const std::optional<std::string>& category,
                                    const std::optional<std::string>& description,
                                    const std::optional<std::string>& ocrText,
                                    int64_t estimatedAt) {
  return access_.write("markFrameEstimated", [&](DbConnection& db) {
    db.execute(
        "UPDATE screenshot SET category=?, description=?, ocr_text=?, estimated_at=? WHERE id=?",
        {category, description, ocrText, estimatedAt, id});
    // Packs the hours the screenshot triggers just noted before the write ends, so a later
    // overview read finds nothing stale from this change.
    OverviewHours::refresh(db);
  });
}

// A failed read counts as nothing pending.
int64_t FrameStore::pendingFramesInRange(int64_t from, int64_t to) const {
  return access_
      .read("pendingFramesInRange",
            [&](DbConnection& db) {
              return db.fetchInt64(
                  "SELECT COUNT(*) FROM screenshot WHERE ts>=? AND ts<? AND estimated_at IS NULL",
                  {from, to});
            })
      .value_or(0);
}

std::vector<SynthFrame> FrameStore::framesForSynthesis(int64_t from, int64_t to) const {
  // Built once: shared columns, the estimated-in-span filter, then time order.
  static const std::string sql =
      std::string(kSynthFrameColumns) + kEstimatedInSpan + "ORDER BY ts ASC";
  return access_.read("framesForSynthesis", [&](DbConnection& db) {
    std::vector<SynthFrame> out;
    db.forEachRow(sql, {from, to},
                  [&](const DbRowView& r) { out.push_back(synthFrameFromRow(r)); });
    return out;
  });
}

std::optional<FrameStore::EstimatedSpan> FrameStore::estimatedSpan(int64_t from, int64_t to) const {
  // An aggregate always yields one row, so an empty span reads as count 0 and, through IFNULL,
  // newest time 0.
  static const std::string sql =
      std::string("SELECT COUNT(*), IFNULL(MAX(ts), 0) FROM screenshot\n") + kEstimatedInSpan;
  return access_.read("estimatedSpan", [&](DbConnection& db) -> std::optional<EstimatedSpan> {
    const std::optional<DbRow> row = db.fetchOne(sql, {from, to});
    if (!row) return std::nullopt;
    return EstimatedSpan{(*row)[0].int64(), (*row)[1].int64()};
  });
}

std::vector<FrameListing> FrameStore::framesInRange(int64_t from, int64_t to) const {
  return access_.read("framesInRange", [&](DbConnection& db) {
    std::vector<FrameListing> out;
    db.forEachRow(
        "SELECT ts, path, category, description FROM screenshot WHERE ts>=? AND ts<? "
        "ORDER BY ts ASC",
        {from, to}, [&](const DbRowView& r) {
          out.push_back({r.int64(0), r.text(1), r.optText(2), r.optText(3)});
        });
    return out;
  });
}

std::vector<SynthFrame> FrameStore::evidenceFrames(int64_t from, int64_t to, int64_t limit) const {
  // SQLite reads a negative LIMIT as no limit at all.
  if (limit <= 0) return {};
  // The step rounds up, so the kept frames never outnumber the limit and the cut at the
  // limit never drops the end of a long span.
  static const char* const kSql =
      "SELECT ts, signals, category, description, ocr_text, content FROM (\n"
      "    SELECT ts, signals, category, description, ocr_text, content,\n"
      "           ROW_NUMBER() OVER (ORDER BY ts) - 1 AS rn, COUNT(*) OVER () AS cnt\n"
      "    FROM screenshot\n"
      "    WHERE ts>=? AND ts<? AND estimated_at IS NOT NULL AND category IS NOT NULL\n"
      ")\n"
      "WHERE rn % (CASE WHEN cnt > ? THEN (cnt + ? - 1) / ? ELSE 1 END) = 0\n"
      "ORDER BY ts ASC LIMIT ?";
  return access_.read("evidenceFrames", [&](DbConnection& db) {
    std::vector<SynthFrame> out;
    // Bound in order: from, to, then limit for the CASE's comparison, twice for the rounded-up
    // step, and once for LIMIT. With limit 3 and 10 frames the step is (10 + 3 - 1) / 3 = 4,
    // keeping rows 0, 4 and 8; a step of 10 / 3 = 3 would keep 0, 3, 6 and 9, and LIMIT would cut
    // the last.
    db.forEachRow(kSql, {from, to, limit, limit, limit, limit},
                  [&](const DbRowView& r) { out.push_back(synthFrameFromRow(r)); });
    return out;
  });
}

std::vector<OverviewRow> FrameStore::overviewRows(int64_t from, int64_t to) const {
  std::vector<OverviewRow> out;
  const bool read = forEachOverviewRow(from, to, [&](const OverviewRowView& r) {
    out.push_back({r.ts, std::string(r.day), std::string(r.category), std::string(r.signals)});
  });
  // A failed read would leave a partial prefix, so the caller gets an empty list instead.
  if (!read) out.clear();
  return out;
}

bool FrameStore::forEachOverviewRow(int64_t from, int64_t to,
                                    const std::function<void(const OverviewRowView&)>& fn) const {
  // The local day is what SQLite's date(ts/1000,'unixepoch','localtime') gives, worked out
  // here instead: for a year of rows SQLite's per-row zone look-up alone costs more than the
  // page's whole budget. glibc keeps an old zone until tzset().
  tzset();
  // Used both inside the refreshing write and in a plain read, so it takes whichever connection it
  // is given.
  const auto readRows = [&](DbConnection& db) {
    // One cache per pass; rows arrive in time order, so neighbouring frames mostly hit the same
    // quarter hour.
    LocalDayCache days;
    OverviewHours::forEach(db, from, to, [&](const OverviewHours::Frame& f) {
      // The day reference is valid until the next dayOf call, which only comes after fn returns.
      fn({f.ts, days.dayOf(f.ts / 1000), f.category, f.signals});
    });
  };
  // Frames another program changed are packed first, so the figures include them.
  if (access_.read("overviewRows", [](DbConnection& db) { return OverviewHours::stale(db); })) {
    return access_.write("overviewRows", [&](DbConnection& db) {
      OverviewHours::refresh(db);
      readRows(db);
    });
  }
  // With nothing stale, the rows come straight from the packed hours.
  return access_.read("overviewRows", readRows);
}

}  // namespace tavro
