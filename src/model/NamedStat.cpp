/*
 * NamedStat equality runs sameFields over its fields() list, and its JSON form goes through the
 * shared record helpers.
 */
#include "model/NamedStat.h"

#include "model/RecordJson.h"

namespace tavro {

bool operator==(const NamedStat& a, const NamedStat& b) { return sameFields(a, b); }

JsonFields::ordered_json NamedStat::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<NamedStat> NamedStat::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<NamedStat>(j);
}

}  // namespace tavro
