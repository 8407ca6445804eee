#include "model/SuggestionKind.h"

namespace tavro {

std::string_view rawValue(SuggestionKind value) {
  switch (value) {
    case SuggestionKind::repo:
      return "repo";
    case SuggestionKind::domain:
      return "domain";
    case SuggestionKind::app:
      return "app";
  }
  return "app";
}

std::optional<SuggestionKind> suggestionKindFromRawValue(std::string_view text) {
  for (SuggestionKind value : kAllSuggestionKinds) {
    if (rawValue(value) == text) return value;
  }
  return std::nullopt;
}

SuggestionKind suggestionKindFromDB(std::string_view text) {
  return suggestionKindFromRawValue(text).value_or(SuggestionKind::app);
}

JsonFields::ordered_json toJson(SuggestionKind value) { return std::string(rawValue(value)); }

std::optional<SuggestionKind> suggestionKindFromJson(const JsonFields::json& j) {
  if (!j.is_string()) return std::nullopt;
  return suggestionKindFromRawValue(j.get<std::string>());
}

}  // namespace tavro
