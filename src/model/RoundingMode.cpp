/*
 * Maps each rounding mode to its stored name and back, and gives the mode a JSON form as that
 * name.
 */
#include "model/RoundingMode.h"

namespace tavro {

std::string_view rawValue(RoundingMode value) {
  switch (value) {
    case RoundingMode::up:
      return "up";
    case RoundingMode::down:
      return "down";
    case RoundingMode::nearest:
      return "nearest";
  }
  // Reached only for a value outside the three declared cases.
  return "nearest";
}

std::optional<RoundingMode> roundingModeFromRawValue(std::string_view text) {
  for (RoundingMode value : kAllRoundingModes) {
    if (rawValue(value) == text) return value;
  }
  return std::nullopt;
}

RoundingMode roundingModeFromDB(std::string_view text) {
  return roundingModeFromRawValue(text).value_or(RoundingMode::nearest);
}

JsonFields::ordered_json toJson(RoundingMode value) { return std::string(rawValue(value)); }

// Unlike reading stored text, JSON gets no fallback: a non-string or an inexact name such as "Up"
// gives no mode.
std::optional<RoundingMode> roundingModeFromJson(const JsonFields::json& j) {
  if (!j.is_string()) return std::nullopt;
  return roundingModeFromRawValue(j.get<std::string>());
}

}  // namespace tavro
