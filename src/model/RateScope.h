#pragma once

#include <optional>
#include <string_view>

#include "model/EnumNames.h"

namespace tavro {

// What a rate row applies to; stored as its name.
enum class RateScope { task, project, client, workspace };

// The stored names, in declared order.
inline constexpr EnumNames<RateScope, 4> kRateScopeNames{{{{RateScope::task, "task"},
                                                           {RateScope::project, "project"},
                                                           {RateScope::client, "client"},
                                                           {RateScope::workspace, "workspace"}}},
                                                         RateScope::task};
constexpr const auto& enumNames(RateScope) { return kRateScopeNames; }
inline constexpr auto kAllRateScopes = kRateScopeNames.values();

// The case whose stored name equals the text exactly (letter case included).
inline std::optional<RateScope> rateScopeFromRawValue(std::string_view text) {
  return kRateScopeNames.find(text);
}

}  // namespace tavro
