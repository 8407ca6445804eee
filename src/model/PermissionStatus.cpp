/*
 * Converts the two permission flags to and from JSON; a missing or non-boolean flag reads as no
 * record.
 */
#include "model/PermissionStatus.h"

#include "model/RecordJson.h"

namespace tavro {

JsonFields::ordered_json PermissionStatus::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<PermissionStatus> PermissionStatus::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<PermissionStatus>(j);
}

}  // namespace tavro
