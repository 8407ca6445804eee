#include "model/AppearancePreference.h"

#include <string>

namespace tavro {

std::string_view rawValue(AppearancePreference value) {
  switch (value) {
    case AppearancePreference::system:
      return "system";
    case AppearancePreference::light:
      return "light";
    case AppearancePreference::dark:
      return "dark";
  }
  return "system";
}

std::string_view label(AppearancePreference value) {
  switch (value) {
    case AppearancePreference::system:
      return "System";
    case AppearancePreference::light:
      return "Light";
    case AppearancePreference::dark:
      return "Dark";
  }
  return "System";
}

std::optional<AppearancePreference> appearancePreferenceFromRawValue(std::string_view text) {
  for (AppearancePreference value : kAllAppearancePreferences) {
    if (rawValue(value) == text) return value;
  }
  return std::nullopt;
}

JsonFields::ordered_json toJson(AppearancePreference value) { return std::string(rawValue(value)); }

std::optional<AppearancePreference> appearancePreferenceFromJson(const JsonFields::json& j) {
  if (!j.is_string()) return std::nullopt;
  return appearancePreferenceFromRawValue(j.get<std::string>());
}

}  // namespace tavro
