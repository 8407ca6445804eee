// Corrections and labelling questions.
#include "core/AppCore.h"

namespace tavro {

bool AppCore::reclassifySegment(const SessionSegment&, const std::string&) { return false; }

void AppCore::answerSuggestion(const Suggestion&, const std::string&, bool) {}

void AppCore::dismissSuggestion(const Suggestion&) {}

void AppCore::refreshSuggestions() {}

std::vector<ActivityRule> AppCore::editableRules() { return {}; }

void AppCore::forgetRule(const std::string&) {}

}  // namespace tavro
