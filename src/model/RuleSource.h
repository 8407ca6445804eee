#pragma once

#include <optional>
#include <string_view>

#include "model/EnumNames.h"

namespace tavro {

// Who made an activity rule; stored as its name. `learned` rules exist only in databases
// of earlier versions (purged at open).
enum class RuleSource { prior, user, learned };

// The stored names, in declared order.
inline constexpr EnumNames<RuleSource, 3> kRuleSourceNames{
    {{{RuleSource::prior, "prior"}, {RuleSource::user, "user"}, {RuleSource::learned, "learned"}}},
    RuleSource::prior};
constexpr const auto& enumNames(RuleSource) { return kRuleSourceNames; }
inline constexpr auto kAllRuleSources = kRuleSourceNames.values();

// The case whose stored name equals the text exactly (letter case included).
inline std::optional<RuleSource> ruleSourceFromRawValue(std::string_view text) {
  return kRuleSourceNames.find(text);
}
// Reading a stored name never fails: any other text reads as `prior`, the column's default.
inline RuleSource ruleSourceFromDB(std::string_view text) { return kRuleSourceNames.read(text); }

}  // namespace tavro
