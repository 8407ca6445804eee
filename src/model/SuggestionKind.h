#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/JsonFields.h"

namespace tavro {

// What a labelling question's subject is: a repository, a web domain or an application;
// stored as its name.
enum class SuggestionKind { repo, domain, app };

// Every case in declared order.
inline constexpr std::array<SuggestionKind, 3> kAllSuggestionKinds{
    SuggestionKind::repo, SuggestionKind::domain, SuggestionKind::app};

// The stored name.
std::string_view rawValue(SuggestionKind value);
// The case whose stored name equals the text exactly (letter case included).
std::optional<SuggestionKind> suggestionKindFromRawValue(std::string_view text);
// Reading a stored name never fails: any other text reads as `app`, the column's default.
SuggestionKind suggestionKindFromDB(std::string_view text);

// The JSON form is the stored name.
JsonFields::ordered_json toJson(SuggestionKind value);
std::optional<SuggestionKind> suggestionKindFromJson(const JsonFields::json& j);

}  // namespace tavro
