#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/ActivityRule.h"
#include "model/RuleSource.h"
#include "model/Suggestion.h"
#include "model/SuggestionKind.h"
#include "model/SuggestionStatus.h"
#include "store/StoreAccess.h"

namespace tavro {

// Activity rules (`activity_rule`) and labelling questions (`activity_suggestion`). Match
// values and subjects are keys: lower-cased (full Unicode) before they are bound, and
// unique without regard to letter case. Every write of a rule drops the stored summaries in
// its own transaction (SettingStore::dropSummaries).
class RuleStore {
 public:
  explicit RuleStore(StoreAccess access) : access_(access) {}

  // Every rule, in the table's own order.
  std::vector<ActivityRule> activityRules() const;
  // Inserts the rule, or replaces category, billable flag and source of the rule with the
  // same key (its match value text stays) and counts the write in its hits.
  bool upsertActivityRule(std::string_view matchValue, std::string_view category, bool billable,
                          RuleSource source, int64_t nowMs);
  // Forgets the rule with the key, whatever its source.
  bool deleteActivityRule(std::string_view matchValue);
  // What the user's "forget" does: forgets the rule with the key, and when the key is one of
  // the built-in defaults puts that default back in the same transaction, so a corrected
  // default is undone rather than lost.
  bool forgetActivityRule(std::string_view matchValue);
  // The user's move of a segment to a category, in one transaction: the user rule for its
  // subject, which must read back as written, and every unlocked block overlapping
  // [blocksFrom, blocksTo) given the category, the rule's billable flag and status edited
  // (project and task stay). False, with nothing changed, when any part does not hold.
  bool reclassify(std::string_view matchValue, std::string_view category, bool billable,
                  int64_t nowMs, int64_t blocksFrom, int64_t blocksTo);
  // The user's answer to a labelling question, in one transaction: the user rule for the
  // subject, which must read back as written, and the question marked answered. False, with
  // nothing changed (the question still pending), when any part does not hold.
  bool answerSuggestion(int64_t id, std::string_view subject, std::string_view category,
                        bool billable, int64_t nowMs);

  // At most `limit` pending questions, largest total first.
  std::vector<Suggestion> pendingSuggestions(int64_t limit) const;
  bool setSuggestionStatus(int64_t id, SuggestionStatus status, int64_t nowMs);
  // A new subject becomes a pending question; a pending one gets the new total and sample;
  // an answered or dismissed one is never touched again.
  bool upsertSuggestion(std::string_view subject, SuggestionKind kind, int64_t totalMs,
                        std::string_view sample, int64_t nowMs);

 private:
  StoreAccess access_;
};

}  // namespace tavro
