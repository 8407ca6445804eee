#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/JsonFields.h"

namespace tavro {

// Who made an activity rule; stored as its name. `learned` rules exist only in databases
// of earlier versions (purged at open).
enum class RuleSource { prior, user, learned };

// Every case in declared order.
inline constexpr std::array<RuleSource, 3> kAllRuleSources{RuleSource::prior, RuleSource::user,
                                                           RuleSource::learned};

// The stored name.
std::string_view rawValue(RuleSource value);
// The case whose stored name equals the text exactly (letter case included).
std::optional<RuleSource> ruleSourceFromRawValue(std::string_view text);
// Reading a stored name never fails: any other text reads as `prior`, the column's default.
RuleSource ruleSourceFromDB(std::string_view text);

// The JSON form is the stored name.
JsonFields::ordered_json toJson(RuleSource value);
std::optional<RuleSource> ruleSourceFromJson(const JsonFields::json& j);

}  // namespace tavro
