#include "model/SuggestionStatus.h"

namespace tavro {

std::string_view rawValue(SuggestionStatus value) {
  switch (value) {
    case SuggestionStatus::pending:
      return "pending";
    case SuggestionStatus::answered:
      return "answered";
    case SuggestionStatus::dismissed:
      return "dismissed";
  }
  return "pending";
}

std::optional<SuggestionStatus> suggestionStatusFromRawValue(std::string_view text) {
  for (SuggestionStatus value : kAllSuggestionStatuses) {
    if (rawValue(value) == text) return value;
  }
  return std::nullopt;
}

SuggestionStatus suggestionStatusFromDB(std::string_view text) {
  return suggestionStatusFromRawValue(text).value_or(SuggestionStatus::pending);
}

JsonFields::ordered_json toJson(SuggestionStatus value) { return std::string(rawValue(value)); }

std::optional<SuggestionStatus> suggestionStatusFromJson(const JsonFields::json& j) {
  if (!j.is_string()) return std::nullopt;
  return suggestionStatusFromRawValue(j.get<std::string>());
}

}  // namespace tavro
