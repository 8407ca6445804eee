#include "model/CategoryTotal.h"

namespace tavro {

JsonFields::ordered_json CategoryTotal::toJson() const {
  JsonFields::ordered_json j;
  j["category"] = category;
  j["ms"] = ms;
  return j;
}

std::optional<CategoryTotal> CategoryTotal::fromJson(const JsonFields::json& j) {
  CategoryTotal t;
  if (!JsonFields::readString(j, "category", t.category) || !JsonFields::readInt64(j, "ms", t.ms)) {
    return std::nullopt;
  }
  return t;
}

}  // namespace tavro
