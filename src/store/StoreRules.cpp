// Activity rules and labelling suggestions.

#include "store/Store.h"
#include "text/Unicode.h"

namespace tavro {

// Every rule is returned, unfiltered and in no defined order.
std::vector<ActivityRule> Store::activityRules() {
  std::vector<ActivityRule> out;
  for (const auto& r : rows("SELECT match_value, category, billable, source FROM activity_rule")) {
    out.push_back({r[0].text(), r[1].text(), r[2].boolean(), r[3].text()});
  }
  return out;
}

// A new key starts with one hit. A repeat overwrites category, billable and source with the new
// values and adds one to hits, so hits counts how often the rule was set, not how often it
// matched.
void Store::upsertActivityRule(std::string_view matchValue, std::string_view category,
                               bool billable, std::string_view source, int64_t nowMs) {
  // The column folds ASCII only; full lower-casing makes "ÉTÉ" and "été" one key.
  exec(
      "INSERT INTO activity_rule (match_value, category, billable, source, hits, updated_ms)\n"
      "VALUES (?, ?, ?, ?, 1, ?)\n"
      "ON CONFLICT(match_value) DO UPDATE SET\n"
      "  category=excluded.category, billable=excluded.billable, source=excluded.source,\n"
      "  hits=activity_rule.hits+1, updated_ms=excluded.updated_ms",
      {Unicode::lower(matchValue), category, billable, source, nowMs});
}

void Store::deleteActivityRule(std::string_view matchValue) {
  // The key is lower-cased the same way as in upsertActivityRule, so deleting "Foo" removes the
  // rule stored as "foo".
  exec("DELETE FROM activity_rule WHERE match_value=?", {Unicode::lower(matchValue)});
}

// Only pending suggestions are returned, largest total_ms first, with at most `limit` rows.
std::vector<Suggestion> Store::pendingSuggestions(int64_t limit) {
  std::vector<Suggestion> out;
  for (const auto& r :
       rows("SELECT id, subject, kind, total_ms, sample, status FROM activity_suggestion WHERE "
            "status='pending' ORDER BY total_ms DESC LIMIT ?",
            {limit})) {
    out.push_back({r[0].int64(), r[1].text(), r[2].text(), r[3].int64(), r[4].text(), r[5].text()});
  }
  return out;
}

void Store::setSuggestionStatus(int64_t id, std::string_view status, int64_t nowMs) {
  exec("UPDATE activity_suggestion SET status=?, updated_ms=? WHERE id=?", {status, nowMs, id});
}

// A pending suggestion has its total_ms replaced, not added to, while first_seen_ms stays. A
// suggestion already given another status keeps its row unchanged and is never set back to
// pending.
void Store::upsertSuggestion(std::string_view subject, std::string_view kind, int64_t totalMs,
                             std::string_view sample, int64_t nowMs) {
  exec(
      "INSERT INTO activity_suggestion (subject, kind, total_ms, sample, status, first_seen_ms, "
      "updated_ms)\n"
      "VALUES (?, ?, ?, ?, 'pending', ?, ?)\n"
      "ON CONFLICT(subject) DO UPDATE SET\n"
      "  total_ms=excluded.total_ms, sample=excluded.sample, updated_ms=excluded.updated_ms\n"
      "  WHERE activity_suggestion.status='pending'",
      {Unicode::lower(subject), kind, totalMs, sample, nowMs, nowMs});
}

}  // namespace tavro
