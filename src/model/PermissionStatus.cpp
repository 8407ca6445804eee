#include "model/PermissionStatus.h"

namespace tavro {

JsonFields::ordered_json PermissionStatus::toJson() const {
  JsonFields::ordered_json j;
  j["accessibility"] = accessibility;
  j["screenRecording"] = screenRecording;
  return j;
}

std::optional<PermissionStatus> PermissionStatus::fromJson(const JsonFields::json& j) {
  PermissionStatus p;
  if (!JsonFields::readBool(j, "accessibility", p.accessibility) ||
      !JsonFields::readBool(j, "screenRecording", p.screenRecording)) {
    return std::nullopt;
  }
  return p;
}

}  // namespace tavro
