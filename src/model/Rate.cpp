#include "model/Rate.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const Rate& a, const Rate& b) {
  return a.id == b.id && a.scope == b.scope && a.scopeId == b.scopeId &&
         a.billableRate == b.billableRate && a.costRate == b.costRate &&
         Unicode::canonicallyEqual(a.currency, b.currency) && a.validFrom == b.validFrom;
}

JsonFields::ordered_json Rate::toJson() const {
  JsonFields::ordered_json j;
  JsonFields::putOpt(j, "id", id);
  j["scope"] = tavro::toJson(scope);
  JsonFields::putOpt(j, "scopeId", scopeId);
  JsonFields::putOpt(j, "billableRate", billableRate);
  JsonFields::putOpt(j, "costRate", costRate);
  j["currency"] = currency;
  j["validFrom"] = validFrom;
  return j;
}

std::optional<Rate> Rate::fromJson(const JsonFields::json& j) {
  Rate r;
  if (!j.is_object() || !j.contains("scope")) return std::nullopt;
  const auto scope = rateScopeFromJson(j["scope"]);
  if (!scope) return std::nullopt;
  r.scope = *scope;
  if (!JsonFields::readOptInt64(j, "id", r.id) ||
      !JsonFields::readOptInt64(j, "scopeId", r.scopeId) ||
      !JsonFields::readOptDouble(j, "billableRate", r.billableRate) ||
      !JsonFields::readOptDouble(j, "costRate", r.costRate) ||
      !JsonFields::readString(j, "currency", r.currency) ||
      !JsonFields::readInt64(j, "validFrom", r.validFrom)) {
    return std::nullopt;
  }
  return r;
}

}  // namespace tavro
