#include "model/LiveNarrative.h"

namespace tavro {

JsonFields::ordered_json LiveNarrative::toJson() const {
  JsonFields::ordered_json j;
  j["text"] = text;
  j["atMs"] = atMs;
  j["model"] = model;
  return j;
}

std::optional<LiveNarrative> LiveNarrative::fromJson(const JsonFields::json& j) {
  LiveNarrative n;
  if (!JsonFields::readString(j, "text", n.text) || !JsonFields::readInt64(j, "atMs", n.atMs) ||
      !JsonFields::readString(j, "model", n.model)) {
    return std::nullopt;
  }
  return n;
}

}  // namespace tavro
