#include "model/Hints.h"

namespace tavro {

JsonFields::ordered_json Hints::toJson() const {
  JsonFields::ordered_json j;
  j["appNames"] = appNames;
  j["domains"] = domains;
  j["keywords"] = keywords;
  j["repoPaths"] = repoPaths;
  return j;
}

std::optional<Hints> Hints::fromJson(const JsonFields::json& j) {
  Hints h;
  if (!JsonFields::readStringList(j, "appNames", h.appNames) ||
      !JsonFields::readStringList(j, "domains", h.domains) ||
      !JsonFields::readStringList(j, "keywords", h.keywords) ||
      !JsonFields::readStringList(j, "repoPaths", h.repoPaths)) {
    return std::nullopt;
  }
  return h;
}

std::optional<std::string> Hints::toJsonText() const {
  try {
    return JsonFields::dump(toJson());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Hints> Hints::fromJsonText(std::string_view text) {
  auto j = JsonFields::parse(text);
  if (!j) return std::nullopt;
  return fromJson(*j);
}

}  // namespace tavro
