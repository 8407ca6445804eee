#pragma once

#include <optional>
#include <string_view>

#include "model/EnumNames.h"

namespace tavro {

// What a labelling question's subject is: a repository, a web domain or an application;
// stored as its name.
enum class SuggestionKind { repo, domain, app };

// The stored names, in declared order.
inline constexpr EnumNames<SuggestionKind, 3> kSuggestionKindNames{
    {{{SuggestionKind::repo, "repo"},
      {SuggestionKind::domain, "domain"},
      {SuggestionKind::app, "app"}}},
    SuggestionKind::app};
constexpr const auto& enumNames(SuggestionKind) { return kSuggestionKindNames; }
inline constexpr auto kAllSuggestionKinds = kSuggestionKindNames.values();

// The case whose stored name equals the text exactly (letter case included).
inline std::optional<SuggestionKind> suggestionKindFromRawValue(std::string_view text) {
  return kSuggestionKindNames.find(text);
}
// Reading a stored name never fails: any other text reads as `app`, the column's default.
inline SuggestionKind suggestionKindFromDB(std::string_view text) {
  return kSuggestionKindNames.read(text);
}

}  // namespace tavro
