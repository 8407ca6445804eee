#include "model/RuleSource.h"

namespace tavro {

std::string_view rawValue(RuleSource value) {
  switch (value) {
    case RuleSource::prior:
      return "prior";
    case RuleSource::user:
      return "user";
    case RuleSource::learned:
      return "learned";
  }
  return "prior";
}

std::optional<RuleSource> ruleSourceFromRawValue(std::string_view text) {
  for (RuleSource value : kAllRuleSources) {
    if (rawValue(value) == text) return value;
  }
  return std::nullopt;
}

RuleSource ruleSourceFromDB(std::string_view text) {
  return ruleSourceFromRawValue(text).value_or(RuleSource::prior);
}

JsonFields::ordered_json toJson(RuleSource value) { return std::string(rawValue(value)); }

std::optional<RuleSource> ruleSourceFromJson(const JsonFields::json& j) {
  if (!j.is_string()) return std::nullopt;
  return ruleSourceFromRawValue(j.get<std::string>());
}

}  // namespace tavro
