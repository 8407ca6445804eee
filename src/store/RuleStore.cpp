/*
 * Reads and writes activity rules and labelling questions, lower-casing every key with
 * Unicode::lower before it is bound. Rule writes go through putRule's upsert, which counts each
 * write of a key in hits, and every rule change drops the stored summaries in its own write.
 * reclassify and answerSuggestion go through putUserRule, which reads the rule back and throws
 * when it differs, so their whole write fails. forgetActivityRule puts a built-in default back as
 * a prior-source rule after deleting the key.
 */
#include "store/RuleStore.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "model/BlockStatus.h"
#include "store/Schema.h"
#include "store/SettingStore.h"
#include "text/Unicode.h"

namespace tavro {

namespace {

// A new key starts with hits 1; an existing key gets the new category, billable flag, source and
// time, and its hits plus 1, while its match_value stays.
void putRule(DbConnection& db, const std::string& key, std::string_view category, bool billable,
             RuleSource source, int64_t nowMs) {
  // The column folds ASCII only; full lower-casing makes "ÉTÉ" and "été" one key.
  db.execute(
      "INSERT INTO activity_rule (match_value, category, billable, source, hits, updated_ms)\n"
      "VALUES (?, ?, ?, ?, 1, ?)\n"
      "ON CONFLICT(match_value) DO UPDATE SET\n"
      "  category=excluded.category, billable=excluded.billable, source=excluded.source,\n"
      "  hits=activity_rule.hits+1, updated_ms=excluded.updated_ms",
      {key, category, billable, rawValue(source), nowMs});
}

// The user's rule as the change's later statements and every summary will read it; a rule
// that reads otherwise (a trigger, a foreign program's constraint) undoes the whole change.
void putUserRule(DbConnection& db, const std::string& key, std::string_view category, bool billable,
                 int64_t nowMs) {
  putRule(db, key, category, billable, RuleSource::user, nowMs);
  // Stays false when no row with the key is read back.
  bool held = false;
  db.forEachRow("SELECT category, billable, source FROM activity_rule WHERE match_value=?", {key},
                [&](const DbRowView& r) {
                  held = r.textView(0) == category && r.boolean(1) == billable &&
                         ruleSourceFromDB(r.text(2)) == RuleSource::user;
                });
  // Throwing inside the write makes it fail, so the block update or the question's status that
  // follows never lands alone.
  if (!held) throw std::runtime_error("the rule did not read back as written");
}

}  // namespace

std::vector<ActivityRule> RuleStore::activityRules() const {
  return access_.read("activityRules", [&](DbConnection& db) {
    std::vector<ActivityRule> out;
    db.forEachRow(
        "SELECT match_value, category, billable, source FROM activity_rule", {},
        [&](const DbRowView& r) {
          out.push_back({r.text(0), r.text(1), r.boolean(2), ruleSourceFromDB(r.text(3))});
        });
    return out;
  });
}

bool RuleStore::upsertActivityRule(std::string_view matchValue, std::string_view category,
                                   bool billable, RuleSource source, int64_t nowMs) {
  return access_.write("upsertActivityRule", [&](DbConnection& db) {
    putRule(db, Unicode::lower(matchValue), category, billable, source, nowMs);
    SettingStore::dropSummaries(db);
  });
}

bool RuleStore::deleteActivityRule(std::string_view matchValue) {
  return access_.write("deleteActivityRule", [&](DbConnection& db) {
    db.execute("DELETE FROM activity_rule WHERE match_value=?", {Unicode::lower(matchValue)});
    SettingStore::dropSummaries(db);
  });
}

bool RuleStore::forgetActivityRule(std::string_view matchValue) {
  const std::string key = Unicode::lower(matchValue);
  // Checked against the lower-cased key before the write starts, since the defaults list does not
  // change with the database.
  const auto& defaults = Schema::priorRuleMatchValues();
  const bool isDefault = std::find(defaults.begin(), defaults.end(), key) != defaults.end();
  return access_.write("forgetActivityRule", [&](DbConnection& db) {
    db.execute("DELETE FROM activity_rule WHERE match_value=?", {key});
    if (isDefault) {
      // The restored default is not billable, has the prior source and time 0; hits is left to the
      // column's default.
      db.execute(
          "INSERT INTO activity_rule (match_value, category, billable, source, updated_ms) "
          "VALUES (?,?,?,?,?)",
          {key, Schema::kPriorRuleCategory, 0, rawValue(RuleSource::prior), 0});
    }
    SettingStore::dropSummaries(db);
  });
}

bool RuleStore::reclassify(std::string_view matchValue, std::string_view category, bool billable,
                           int64_t nowMs, int64_t blocksFrom, int64_t blocksTo) {
  return access_.write("reclassify", [&](DbConnection& db) {
    putUserRule(db, Unicode::lower(matchValue), category, billable, nowMs);
    // Edited blocks survive later attributions; locked ones are the user's own and stay.
    db.execute(
        "UPDATE work_block SET category=?, status=?, billable=? "
        "WHERE start_ms<? AND end_ms>? AND locked=0",
        {category, rawValue(BlockStatus::edited), billable, blocksTo, blocksFrom});
    SettingStore::dropSummaries(db);
  });
}

bool RuleStore::answerSuggestion(int64_t id, std::string_view subject, std::string_view category,
                                 bool billable, int64_t nowMs) {
  return access_.write("answerSuggestion", [&](DbConnection& db) {
    putUserRule(db, Unicode::lower(subject), category, billable, nowMs);
    // Bound after the rule write, so a rule that fails to read back leaves the question pending.
    db.execute("UPDATE activity_suggestion SET status=?, updated_ms=? WHERE id=?",
               {rawValue(SuggestionStatus::answered), nowMs, id});
    SettingStore::dropSummaries(db);
  });
}

std::vector<Suggestion> RuleStore::pendingSuggestions(int64_t limit) const {
  return access_.read("pendingSuggestions", [&](DbConnection& db) {
    std::vector<Suggestion> out;
    // The largest totals come first, so a small limit keeps the biggest questions.
    db.forEachRow(
        "SELECT id, subject, kind, total_ms, sample, status FROM activity_suggestion WHERE "
        "status='pending' ORDER BY total_ms DESC LIMIT ?",
        {limit}, [&](const DbRowView& r) {
          out.push_back({r.int64(0), r.text(1), suggestionKindFromDB(r.text(2)), r.int64(3),
                         r.text(4), suggestionStatusFromDB(r.text(5))});
        });
    return out;
  });
}

// Only status and time change; the summaries are not dropped here.
bool RuleStore::setSuggestionStatus(int64_t id, SuggestionStatus status, int64_t nowMs) {
  return access_.write("setSuggestionStatus", [&](DbConnection& db) {
    db.execute("UPDATE activity_suggestion SET status=?, updated_ms=? WHERE id=?",
               {rawValue(status), nowMs, id});
  });
}

bool RuleStore::upsertSuggestion(std::string_view subject, SuggestionKind kind, int64_t totalMs,
                                 std::string_view sample, int64_t nowMs) {
  return access_.write("upsertSuggestion", [&](DbConnection& db) {
    // The conflict update only applies while the row is pending, and kind and first_seen_ms are
    // set only on insert.
    db.execute(
        "INSERT INTO activity_suggestion (subject, kind, total_ms, sample, status, "
        "first_seen_ms, updated_ms)\n"
        "VALUES (?, ?, ?, ?, 'pending', ?, ?)\n"
        "ON CONFLICT(subject) DO UPDATE SET\n"
        "  total_ms=excluded.total_ms, sample=excluded.sample, updated_ms=excluded.updated_ms\n"
        "  WHERE activity_suggestion.status='pending'",
        {Unicode::lower(subject), rawValue(kind), totalMs, sample, nowMs, nowMs});
  });
}

}  // namespace tavro
