/*
 * Implements the keyed tables of SettingStore, each method being one StoreAccess read or write
 * named for the stderr log. Writes are upserts on the table's key, so writing a key again replaces
 * its row rather than failing on the duplicate, and a failed access comes back as no value or
 * false.
 */
#include "store/SettingStore.h"

namespace tavro {

std::optional<std::string> SettingStore::setting(std::string_view key) const {
  // A missing row and a failed read both give no value.
  return access_.read("setting", [&](DbConnection& db) {
    return db.fetchText("SELECT value FROM setting WHERE key=?", {key});
  });
}

bool SettingStore::setSetting(std::string_view key, std::string_view value) {
  return access_.write("setSetting", [&](DbConnection& db) {
    db.execute(
        "INSERT INTO setting (key, value) VALUES (?, ?)\n"
        "ON CONFLICT(key) DO UPDATE SET value=excluded.value",
        {key, value});
  });
}

bool SettingStore::setSettingIfEmpty(std::string_view key, std::string_view value) {
  // One statement, so two starts racing on the same database cannot both write.
  return access_.write("setSettingIfEmpty", [&](DbConnection& db) {
    db.execute(
        "INSERT INTO setting (key, value) VALUES (?, ?)\n"
        "ON CONFLICT(key) DO UPDATE SET value=excluded.value WHERE setting.value=''",
        {key, value});
    // changes() counts a row inserted or an empty value replaced. When the key already holds text,
    // the upsert's WHERE matches nothing and the count is 0: key absent gives true, value "" gives
    // true, value "x" gives false and is left unchanged.
    return db.changes() > 0;
  });
}

std::optional<SynthCacheEntry> SettingStore::synthCache(int64_t fromMs) const {
  return access_.read("synthCache", [&](DbConnection& db) {
    std::optional<SynthCacheEntry> out;
    // from_ms is the primary key, so at most one row reaches the callback.
    db.forEachRow("SELECT frame_count, newest_ts, summary_json FROM synth_cache WHERE from_ms=?",
                  {fromMs}, [&](const DbRowView& r) {
                    out = SynthCacheEntry{r.int64(0), r.int64(1), r.text(2)};
                  });
    return out;
  });
}

bool SettingStore::putSynthCache(int64_t fromMs, int64_t frameCount, int64_t newestTs,
                                 std::string_view summaryJSON, int64_t updatedMs) {
  return access_.write("putSynthCache", [&](DbConnection& db) {
    // Replaces every field, so a later put for the same start overwrites the earlier summary
    // whole.
    db.execute(
        "INSERT INTO synth_cache (from_ms, frame_count, newest_ts, summary_json, updated_ms) "
        "VALUES (?, ?, ?, ?, ?)\n"
        "ON CONFLICT(from_ms) DO UPDATE SET frame_count=excluded.frame_count, "
        "newest_ts=excluded.newest_ts,\n"
        "    summary_json=excluded.summary_json, updated_ms=excluded.updated_ms",
        {fromMs, frameCount, newestTs, summaryJSON, updatedMs});
  });
}

bool SettingStore::clearSynthCache() {
  return access_.write("clearSynthCache", [&](DbConnection& db) { dropSummaries(db); });
}

// Uses the caller's connection with no access of its own, so it joins whatever write the caller
// has open.
void SettingStore::dropSummaries(DbConnection& db) { db.execute("DELETE FROM synth_cache"); }

std::optional<std::string> SettingStore::dayIntent(std::string_view date) const {
  return access_.read("dayIntent", [&](DbConnection& db) {
    return db.fetchText("SELECT text FROM day_intent WHERE date=?", {date});
  });
}

bool SettingStore::setDayIntent(std::string_view date, std::string_view text, int64_t updatedMs) {
  return access_.write("setDayIntent", [&](DbConnection& db) {
    // date matches exactly as text, so two spellings of one day are kept as separate rows.
    db.execute(
        "INSERT INTO day_intent (date, text, updated_ms) VALUES (?, ?, ?)\n"
        "ON CONFLICT(date) DO UPDATE SET text=excluded.text, updated_ms=excluded.updated_ms",
        {date, text, updatedMs});
  });
}

}  // namespace tavro
