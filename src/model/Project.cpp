#include "model/Project.h"

namespace tavro {

JsonFields::ordered_json Project::toJson() const {
  JsonFields::ordered_json j;
  JsonFields::putOpt(j, "id", id);
  j["clientId"] = clientId;
  j["name"] = name;
  JsonFields::putOpt(j, "description", description);
  j["billable"] = billable;
  JsonFields::putOpt(j, "hourlyRate", hourlyRate);
  JsonFields::putOpt(j, "costRate", costRate);
  j["currency"] = currency;
  JsonFields::putOpt(j, "budgetHours", budgetHours);
  JsonFields::putOpt(j, "fixedFee", fixedFee);
  j["hints"] = hints.toJson();
  j["archived"] = archived;
  return j;
}

std::optional<Project> Project::fromJson(const JsonFields::json& j) {
  Project p;
  if (!JsonFields::readOptInt64(j, "id", p.id) ||
      !JsonFields::readInt64(j, "clientId", p.clientId) ||
      !JsonFields::readString(j, "name", p.name) ||
      !JsonFields::readOptString(j, "description", p.description) ||
      !JsonFields::readBool(j, "billable", p.billable) ||
      !JsonFields::readOptDouble(j, "hourlyRate", p.hourlyRate) ||
      !JsonFields::readOptDouble(j, "costRate", p.costRate) ||
      !JsonFields::readString(j, "currency", p.currency) ||
      !JsonFields::readOptDouble(j, "budgetHours", p.budgetHours) ||
      !JsonFields::readOptDouble(j, "fixedFee", p.fixedFee) ||
      !JsonFields::readBool(j, "archived", p.archived)) {
    return std::nullopt;
  }
  auto it = j.find("hints");
  if (it == j.end()) return std::nullopt;
  auto hints = Hints::fromJson(*it);
  if (!hints) return std::nullopt;
  p.hints = std::move(*hints);
  return p;
}

}  // namespace tavro
