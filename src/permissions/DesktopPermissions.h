#pragma once

#include "core/Permissions.h"

namespace tavro {

// The two grants as a Linux X11 desktop gives them: the accessibility bus switched on
// (focused text) and an X11 session whose screen can be read (screenshots).
class DesktopPermissions : public Permissions {
 public:
  PermissionStatus status() override;
  // Switches the accessibility bus on when it is off; whether it is on afterwards.
  bool promptAccessibility() override;
  // There is nothing to ask for on X11: whether the screen can be captured.
  bool requestScreenRecording() override;
  // Open the desktop's settings for the grant, when such a program is installed.
  void openScreenRecordingSettings() override;
  void openAccessibilitySettings() override;

  // The accessibility bus reports itself enabled (org.a11y.Status IsEnabled).
  static bool accessibilityTrusted();
  // An X11 session (not Wayland, by session type or WAYLAND_DISPLAY) whose root window yields
  // a 1x1 image.
  static bool screenRecordingOK();
};

}  // namespace tavro
