/*
 * Converts a project to and from JSON through its field list; equality stays the defaulted
 * byte-for-byte one.
 */
#include "model/Project.h"

#include "model/RecordJson.h"

namespace tavro {

JsonFields::ordered_json Project::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<Project> Project::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<Project>(j);
}

}  // namespace tavro
