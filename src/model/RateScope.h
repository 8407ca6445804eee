#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/JsonFields.h"

namespace tavro {

// What a rate row applies to; stored as its name.
enum class RateScope { task, project, client, workspace };

// Every case in declared order.
inline constexpr std::array<RateScope, 4> kAllRateScopes{RateScope::task, RateScope::project,
                                                         RateScope::client, RateScope::workspace};

// The stored name.
std::string_view rawValue(RateScope value);
// The case whose stored name equals the text exactly (letter case included).
std::optional<RateScope> rateScopeFromRawValue(std::string_view text);

// The JSON form is the stored name.
JsonFields::ordered_json toJson(RateScope value);
std::optional<RateScope> rateScopeFromJson(const JsonFields::json& j);

}  // namespace tavro
