#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/JsonFields.h"

namespace tavro {

// The user's choice between following the desktop's appearance and forcing light or dark;
// stored as its raw value in the setting `appearance`.
enum class AppearancePreference { system, light, dark };

// Every case in the order the settings offer them.
inline constexpr std::array<AppearancePreference, 3> kAllAppearancePreferences{
    AppearancePreference::system, AppearancePreference::light, AppearancePreference::dark};

// "system", "light" or "dark".
std::string_view rawValue(AppearancePreference value);
// "System", "Light" or "Dark".
std::string_view label(AppearancePreference value);
// The case whose raw value equals the text exactly, letter case included; none otherwise.
std::optional<AppearancePreference> appearancePreferenceFromRawValue(std::string_view text);

JsonFields::ordered_json toJson(AppearancePreference value);
std::optional<AppearancePreference> appearancePreferenceFromJson(const JsonFields::json& j);

}  // namespace tavro
