#pragma once

#include <optional>
#include <string_view>

#include "model/EnumNames.h"

namespace tavro {

// Where a labelling question stands; stored as its name.
enum class SuggestionStatus { pending, answered, dismissed };

// The stored names, in declared order.
inline constexpr EnumNames<SuggestionStatus, 3> kSuggestionStatusNames{
    {{{SuggestionStatus::pending, "pending"},
      {SuggestionStatus::answered, "answered"},
      {SuggestionStatus::dismissed, "dismissed"}}},
    SuggestionStatus::pending};
constexpr const auto& enumNames(SuggestionStatus) { return kSuggestionStatusNames; }
inline constexpr auto kAllSuggestionStatuses = kSuggestionStatusNames.values();

// The case whose stored name equals the text exactly (letter case included).
inline std::optional<SuggestionStatus> suggestionStatusFromRawValue(std::string_view text) {
  return kSuggestionStatusNames.find(text);
}
// Reading a stored name never fails: any other text reads as `pending`, the column's default.
inline SuggestionStatus suggestionStatusFromDB(std::string_view text) {
  return kSuggestionStatusNames.read(text);
}

}  // namespace tavro
