#pragma once

#include "model/PermissionStatus.h"

namespace tavro {

// The two grants recording needs, as the platform gives them.
class Permissions {
 public:
  virtual ~Permissions() = default;
  // Both grants, read without any prompt.
  virtual PermissionStatus status() = 0;
  // Asks for the accessibility grant where the system can prompt; whether it is held now.
  virtual bool promptAccessibility() = 0;
  // Asks for screen capture where the system can prompt; whether it is allowed now.
  virtual bool requestScreenRecording() = 0;
  // Opens the system's settings for the two grants, where there are such settings.
  virtual void openScreenRecordingSettings() = 0;
  virtual void openAccessibilitySettings() = 0;
};

}  // namespace tavro
