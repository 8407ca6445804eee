/*
 * Gives the period statistics record its equality and JSON forms, all driven by the member list in
 * fields().
 */
#include "model/Overview.h"

#include "model/RecordJson.h"

namespace tavro {

bool operator==(const Overview& a, const Overview& b) { return sameFields(a, b); }

JsonFields::ordered_json Overview::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<Overview> Overview::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<Overview>(j);
}

}  // namespace tavro
