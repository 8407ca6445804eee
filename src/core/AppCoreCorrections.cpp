// Corrections and labelling questions.
#include <algorithm>

#include "core/AppCore.h"
#include "core/Corrections.h"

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
  const int64_t now = parts_.clock->nowMs();
  return invalidateSynthesis([&] {
    return store_->rules().reclassify(token, category, billable, now, segment.startMs, end);
  });
}

bool AppCore::answerSuggestion(const Suggestion& suggestion, const std::string& category,
                               bool billable) {
  const int64_t now = parts_.clock->nowMs();
  const bool held = invalidateSynthesis([&] {
    return store_->rules().answerSuggestion(suggestion.id, suggestion.subject, category, billable,
                                            now);
  });
  // The panel shows what the store holds: a question whose answer did not hold is asked
  // again.
  refreshSuggestions();
  if (held) recomputeLiveNow();
  return held;
}

void AppCore::dismissSuggestion(const Suggestion& suggestion) {
  store_->rules().setSuggestionStatus(suggestion.id, SuggestionStatus::dismissed,
                                      parts_.clock->nowMs());
  refreshSuggestions();
}

std::vector<Suggestion> AppCore::readPendingSuggestions(uint64_t& ticket) {
  ticket = ++suggestionsRead_;
  return store_->rules().pendingSuggestions(kPendingQuestions);
}

void AppCore::publishPendingSuggestions(std::vector<Suggestion> pending, uint64_t ticket) {
  // Reads run on several threads: one that began before another must not end up shown.
  if (ticket < suggestionsShown_) return;
  suggestionsShown_ = ticket;
  publish(&AppState::pendingSuggestions, StateField::pendingSuggestions, std::move(pending));
}

void AppCore::refreshSuggestions() {
  uint64_t ticket = 0;
  const uint64_t failedReads = store_->failedReads();
  std::vector<Suggestion> pending = readPendingSuggestions(ticket);
  // A read that failed (another program holds the database) would take every question off
  // the panel, as if answered: the questions shown stay until a read goes through.
  if (store_->failedReads() != failedReads) return;
  onMain([this, ticket, pending = std::move(pending)]() mutable {
    publishPendingSuggestions(std::move(pending), ticket);
  });
}

std::vector<ActivityRule> AppCore::editableRules() {
  return Corrections::editableRules(store_->rules().activityRules());
}

bool AppCore::forgetRule(const std::string& matchValue) {
  // A corrected built-in rule falls back to the built-in one, never to no rule at all.
  const bool held =
      invalidateSynthesis([&] { return store_->rules().forgetActivityRule(matchValue); });
  if (held) recomputeLiveNow();
  return held;
}

}  // namespace tavro
