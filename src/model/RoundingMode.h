#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/JsonFields.h"

namespace tavro {

// How billable time is rounded to a client's increment; stored as its name.
enum class RoundingMode { up, down, nearest };

// Every case in declared order.
inline constexpr std::array<RoundingMode, 3> kAllRoundingModes{RoundingMode::up, RoundingMode::down,
                                                               RoundingMode::nearest};

// The stored name.
std::string_view rawValue(RoundingMode value);
// The case whose stored name equals the text exactly (letter case included).
std::optional<RoundingMode> roundingModeFromRawValue(std::string_view text);
// Reading a stored name never fails: any other text reads as `nearest`.
RoundingMode roundingModeFromDB(std::string_view text);

// The JSON form is the stored name.
JsonFields::ordered_json toJson(RoundingMode value);
std::optional<RoundingMode> roundingModeFromJson(const JsonFields::json& j);

}  // namespace tavro
