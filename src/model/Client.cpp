#include "model/Client.h"

namespace tavro {

JsonFields::ordered_json Client::toJson() const {
  JsonFields::ordered_json j;
  JsonFields::putOpt(j, "id", id);
  j["name"] = name;
  JsonFields::putOpt(j, "defaultRate", defaultRate);
  j["currency"] = currency;
  j["roundingIncrementMin"] = roundingIncrementMin;
  j["roundingMode"] = tavro::toJson(roundingMode);
  j["archived"] = archived;
  return j;
}

std::optional<Client> Client::fromJson(const JsonFields::json& j) {
  Client c;
  if (!j.is_object() || !j.contains("roundingMode")) return std::nullopt;
  const auto mode = roundingModeFromJson(j["roundingMode"]);
  if (!mode) return std::nullopt;
  c.roundingMode = *mode;
  if (!JsonFields::readOptInt64(j, "id", c.id) || !JsonFields::readString(j, "name", c.name) ||
      !JsonFields::readOptDouble(j, "defaultRate", c.defaultRate) ||
      !JsonFields::readString(j, "currency", c.currency) ||
      !JsonFields::readInt64(j, "roundingIncrementMin", c.roundingIncrementMin) ||
      !JsonFields::readBool(j, "archived", c.archived)) {
    return std::nullopt;
  }
  return c;
}

}  // namespace tavro
