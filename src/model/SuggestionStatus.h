#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/JsonFields.h"

namespace tavro {

// Where a labelling question stands; stored as its name.
enum class SuggestionStatus { pending, answered, dismissed };

// Every case in declared order.
inline constexpr std::array<SuggestionStatus, 3> kAllSuggestionStatuses{
    SuggestionStatus::pending, SuggestionStatus::answered, SuggestionStatus::dismissed};

// The stored name.
std::string_view rawValue(SuggestionStatus value);
// The case whose stored name equals the text exactly (letter case included).
std::optional<SuggestionStatus> suggestionStatusFromRawValue(std::string_view text);
// Reading a stored name never fails: any other text reads as `pending`, the column's default.
SuggestionStatus suggestionStatusFromDB(std::string_view text);

// The JSON form is the stored name.
JsonFields::ordered_json toJson(SuggestionStatus value);
std::optional<SuggestionStatus> suggestionStatusFromJson(const JsonFields::json& j);

}  // namespace tavro
