#include "store/RuleStore.h"

#include <algorithm>
#include <string>

#include "store/Schema.h"
#include "text/Unicode.h"

namespace tavro {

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
  // The column folds ASCII only; full lower-casing makes "ÉTÉ" and "été" one key.
  return access_.write("upsertActivityRule", [&](DbConnection& db) {
    db.execute(
        "INSERT INTO activity_rule (match_value, category, billable, source, hits, updated_ms)\n"
        "VALUES (?, ?, ?, ?, 1, ?)\n"
        "ON CONFLICT(match_value) DO UPDATE SET\n"
        "  category=excluded.category, billable=excluded.billable, source=excluded.source,\n"
        "  hits=activity_rule.hits+1, updated_ms=excluded.updated_ms",
        {Unicode::lower(matchValue), category, billable, rawValue(source), nowMs});
  });
}

bool RuleStore::deleteActivityRule(std::string_view matchValue) {
  return access_.write("deleteActivityRule", [&](DbConnection& db) {
    db.execute("DELETE FROM activity_rule WHERE match_value=?", {Unicode::lower(matchValue)});
  });
}

bool RuleStore::forgetActivityRule(std::string_view matchValue) {
  const std::string key = Unicode::lower(matchValue);
  const auto& defaults = Schema::priorRuleMatchValues();
  const bool isDefault = std::find(defaults.begin(), defaults.end(), key) != defaults.end();
  return access_.write("forgetActivityRule", [&](DbConnection& db) {
    db.execute("DELETE FROM activity_rule WHERE match_value=?", {key});
    if (isDefault) {
      db.execute(
          "INSERT INTO activity_rule (match_value, category, billable, source, updated_ms) "
          "VALUES (?,?,?,?,?)",
          {key, Schema::kPriorRuleCategory, 0, rawValue(RuleSource::prior), 0});
    }
  });
}

std::vector<Suggestion> RuleStore::pendingSuggestions(int64_t limit) const {
  return access_.read("pendingSuggestions", [&](DbConnection& db) {
    std::vector<Suggestion> out;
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

bool RuleStore::setSuggestionStatus(int64_t id, SuggestionStatus status, int64_t nowMs) {
  return access_.write("setSuggestionStatus", [&](DbConnection& db) {
    db.execute("UPDATE activity_suggestion SET status=?, updated_ms=? WHERE id=?",
               {rawValue(status), nowMs, id});
  });
}

bool RuleStore::upsertSuggestion(std::string_view subject, SuggestionKind kind, int64_t totalMs,
                                 std::string_view sample, int64_t nowMs) {
  return access_.write("upsertSuggestion", [&](DbConnection& db) {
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
