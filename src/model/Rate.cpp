/*
 * Compares and converts a rate row; its scope travels in JSON as the stored name, and an unknown
 * name rejects the row.
 */
#include "model/Rate.h"

#include "model/RecordJson.h"

namespace tavro {

bool operator==(const Rate& a, const Rate& b) { return sameFields(a, b); }

JsonFields::ordered_json Rate::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<Rate> Rate::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<Rate>(j);
}

}  // namespace tavro
