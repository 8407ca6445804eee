#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/ActivityRule.h"
#include "model/Category.h"
#include "model/SynthFrame.h"

// The pure rules behind the user's corrections: which word of a segment becomes a rule,
// whether that rule bills, and which rules the user may see and forget.
namespace tavro::Corrections {

// The subject word of a segment's frames (time order): a browser's site name, else the
// first word of the last application named. Empty when nothing can be derived.
std::string subjectToken(const std::vector<SynthFrame>& frames);

// Browser names say nothing about the work: never turned into a rule.
bool isBrowserWord(std::string_view token);

// A configured category bills when it does by default and is not idle; a category not
// configured bills.
bool billableFor(std::string_view category, const std::vector<Category>& categories);

// The user's and learned rules by match value in code-point order (upper case first);
// the seeded ones are never listed.
std::vector<ActivityRule> editableRules(const std::vector<ActivityRule>& rules);

}  // namespace tavro::Corrections
