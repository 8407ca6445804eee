#include "model/Category.h"

namespace tavro {

JsonFields::ordered_json Category::toJson() const {
  JsonFields::ordered_json j;
  JsonFields::putOpt(j, "id", id);
  j["name"] = name;
  j["color"] = color;
  j["details"] = details;
  j["billableDefault"] = billableDefault;
  j["isIdle"] = isIdle;
  j["ordering"] = ordering;
  j["archived"] = archived;
  return j;
}

std::optional<Category> Category::fromJson(const JsonFields::json& j) {
  Category c;
  if (!JsonFields::readOptInt64(j, "id", c.id) || !JsonFields::readString(j, "name", c.name) ||
      !JsonFields::readString(j, "color", c.color) ||
      !JsonFields::readString(j, "details", c.details) ||
      !JsonFields::readBool(j, "billableDefault", c.billableDefault) ||
      !JsonFields::readBool(j, "isIdle", c.isIdle) ||
      !JsonFields::readInt64(j, "ordering", c.ordering) ||
      !JsonFields::readBool(j, "archived", c.archived)) {
    return std::nullopt;
  }
  return c;
}

}  // namespace tavro
