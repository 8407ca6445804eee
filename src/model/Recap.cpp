/*
 * Converts a recap to and from JSON; equality is the defaulted byte-for-byte one.
 */
#include "model/Recap.h"

#include "model/RecordJson.h"

namespace tavro {

JsonFields::ordered_json Recap::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<Recap> Recap::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<Recap>(j);
}

}  // namespace tavro
