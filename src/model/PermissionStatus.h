#pragma once

#include <optional>

#include "model/JsonFields.h"

namespace tavro {

// The two grants recording needs: reading the focused element and capturing the screen.
struct PermissionStatus {
  bool accessibility = false;
  bool screenRecording = false;

  bool allGranted() const { return accessibility && screenRecording; }

  friend bool operator==(const PermissionStatus&, const PermissionStatus&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<PermissionStatus> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
