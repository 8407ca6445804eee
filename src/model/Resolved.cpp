#include "model/Resolved.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const Resolved& a, const Resolved& b) {
  return a.billableRate == b.billableRate && a.costRate == b.costRate &&
         Unicode::canonicallyEqual(a.currency, b.currency);
}

JsonFields::ordered_json Resolved::toJson() const {
  JsonFields::ordered_json j;
  JsonFields::putOpt(j, "billableRate", billableRate);
  JsonFields::putOpt(j, "costRate", costRate);
  j["currency"] = currency;
  return j;
}

std::optional<Resolved> Resolved::fromJson(const JsonFields::json& j) {
  Resolved r;
  if (!JsonFields::readOptDouble(j, "billableRate", r.billableRate) ||
      !JsonFields::readOptDouble(j, "costRate", r.costRate) ||
      !JsonFields::readString(j, "currency", r.currency)) {
    return std::nullopt;
  }
  return r;
}

}  // namespace tavro
