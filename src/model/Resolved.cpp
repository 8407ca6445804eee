/*
 * Compares resolved rates, with currency as Unicode text and an absent rate equal only to another
 * absent one, and converts them to JSON.
 */
#include "model/Resolved.h"

#include "model/RecordJson.h"

namespace tavro {

bool operator==(const Resolved& a, const Resolved& b) { return sameFields(a, b); }

JsonFields::ordered_json Resolved::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<Resolved> Resolved::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<Resolved>(j);
}

}  // namespace tavro
