// Corrections and labelling questions.
#include <algorithm>

#include "core/AppCore.h"
#include "core/Corrections.h"
#include "text/Unicode.h"

namespace tavro {

namespace {

constexpr int64_t kPendingQuestions = 20;

}  // namespace

bool AppCore::reclassifySegment(const SessionSegment& segment, const std::string& category) {
  // The segment's own time only: its end belongs to the segment after it.
  const int64_t end = std::max(segment.endMs, segment.startMs + 1);
  const std::vector<SynthFrame> frames = store_->frames().framesForSynthesis(segment.startMs, end);
  if (frames.empty()) return false;
  const std::string token = Corrections::subjectToken(frames);
  if (token.empty() || Corrections::isBrowserWord(token)) return false;
  const bool billable = Corrections::billableFor(category, store_->catalog().listCategories());
  const std::string matchValue = Unicode::lower(token);
  store_->rules().upsertActivityRule(matchValue, category, billable, RuleSource::user,
                                     parts_.clock->nowMs());
  // "Saved" only when the rule is really there.
  const std::vector<ActivityRule> rules = store_->rules().activityRules();
  const bool stored = std::any_of(rules.begin(), rules.end(), [&](const ActivityRule& r) {
    return r.matchValue == matchValue && r.category == category && r.source == RuleSource::user;
  });
  if (!stored) return false;
  for (const WorkBlock& block : store_->blocks().blocksOverlapping(segment.startMs, end)) {
    if (block.locked || !block.id) continue;
    store_->blocks().updateBlock(*block.id, block.projectId, block.taskId, category,
                                 BlockStatus::edited, billable);
  }
  invalidateSynthesis();
  return true;
}

void AppCore::answerSuggestion(const Suggestion& suggestion, const std::string& category,
                               bool billable) {
  const int64_t now = parts_.clock->nowMs();
  store_->rules().upsertActivityRule(Unicode::lower(suggestion.subject), category, billable,
                                     RuleSource::user, now);
  store_->rules().setSuggestionStatus(suggestion.id, SuggestionStatus::answered, now);
  refreshSuggestions();
  invalidateSynthesis();
  recomputeLiveNow();
}

void AppCore::dismissSuggestion(const Suggestion& suggestion) {
  store_->rules().setSuggestionStatus(suggestion.id, SuggestionStatus::dismissed,
                                      parts_.clock->nowMs());
  refreshSuggestions();
}

void AppCore::refreshSuggestions() {
  publish(&AppState::pendingSuggestions, StateField::pendingSuggestions,
          store_->rules().pendingSuggestions(kPendingQuestions));
}

std::vector<ActivityRule> AppCore::editableRules() {
  return Corrections::editableRules(store_->rules().activityRules());
}

void AppCore::forgetRule(const std::string& matchValue) {
  // A corrected built-in rule falls back to the built-in one, never to no rule at all.
  store_->rules().forgetActivityRule(matchValue);
  invalidateSynthesis();
  recomputeLiveNow();
}

}  // namespace tavro
