#pragma once

#include <optional>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// The two grants recording needs: reading the focused element and capturing the screen.
struct PermissionStatus {
  bool accessibility = false;
  bool screenRecording = false;

  bool allGranted() const { return accessibility && screenRecording; }

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("accessibility", &PermissionStatus::accessibility),
                      field("screenRecording", &PermissionStatus::screenRecording)};
  }

  friend bool operator==(const PermissionStatus&, const PermissionStatus&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<PermissionStatus> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
