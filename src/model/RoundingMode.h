#pragma once

#include <optional>
#include <string_view>

#include "model/EnumNames.h"

namespace tavro {

// How billable time is rounded to a client's increment; stored as its name.
enum class RoundingMode { up, down, nearest };

// The stored names, in declared order.
inline constexpr EnumNames<RoundingMode, 3> kRoundingModeNames{
    {{{RoundingMode::up, "up"}, {RoundingMode::down, "down"}, {RoundingMode::nearest, "nearest"}}},
    RoundingMode::nearest};
constexpr const auto& enumNames(RoundingMode) { return kRoundingModeNames; }
inline constexpr auto kAllRoundingModes = kRoundingModeNames.values();

// The case whose stored name equals the text exactly (letter case included).
inline std::optional<RoundingMode> roundingModeFromRawValue(std::string_view text) {
  return kRoundingModeNames.find(text);
}
// Reading a stored name never fails: any other text reads as `nearest`.
inline RoundingMode roundingModeFromDB(std::string_view text) {
  return kRoundingModeNames.read(text);
}

}  // namespace tavro
