/*
 * Maps each rate scope to its stored name and back, and gives the scope a JSON form as that name.
 */
#include "model/RateScope.h"

namespace tavro {

std::string_view rawValue(RateScope value) {
  switch (value) {
    case RateScope::task:
      return "task";
    case RateScope::project:
      return "project";
    case RateScope::client:
      return "client";
    case RateScope::workspace:
      return "workspace";
  }
  // Reached only for a value outside the four declared cases.
  return "task";
}

std::optional<RateScope> rateScopeFromRawValue(std::string_view text) {
  for (RateScope value : kAllRateScopes) {
    if (rawValue(value) == text) return value;
  }
  return std::nullopt;
}

JsonFields::ordered_json toJson(RateScope value) { return std::string(rawValue(value)); }

// Anything but a JSON string, or a name not matching exactly, gives no scope.
std::optional<RateScope> rateScopeFromJson(const JsonFields::json& j) {
  if (!j.is_string()) return std::nullopt;
  return rateScopeFromRawValue(j.get<std::string>());
}

}  // namespace tavro
