#pragma once

#include <optional>
#include <string_view>

#include "model/EnumNames.h"

namespace tavro {

// The user's choice between following the desktop's appearance and forcing light or dark;
// stored as its raw value in the setting `appearance`.
enum class AppearancePreference { system, light, dark };

// The raw values "system", "light" and "dark", in the order the settings offer them.
inline constexpr EnumNames<AppearancePreference, 3> kAppearancePreferenceNames{
    {{{AppearancePreference::system, "system"},
      {AppearancePreference::light, "light"},
      {AppearancePreference::dark, "dark"}}},
    AppearancePreference::system};
constexpr const auto& enumNames(AppearancePreference) { return kAppearancePreferenceNames; }
inline constexpr auto kAllAppearancePreferences = kAppearancePreferenceNames.values();

// "System", "Light" or "Dark".
std::string_view label(AppearancePreference value);
// The case whose raw value equals the text exactly, letter case included; none otherwise.
inline std::optional<AppearancePreference> appearancePreferenceFromRawValue(std::string_view text) {
  return kAppearancePreferenceNames.find(text);
}

}  // namespace tavro
