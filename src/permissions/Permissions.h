#pragma once

#include "model/PermissionStatus.h"

// The two grants recording needs, as a Linux X11 desktop gives them: the accessibility bus
// switched on (focused text) and an X11 session whose screen can be read (screenshots).
namespace tavro::Permissions {

// Both grants, read without changing anything.
PermissionStatus status();

// Switches the accessibility bus on when it is off; whether it is on afterwards.
bool promptAccessibility();

// There is nothing to ask for on X11: whether the screen can be captured.
bool requestScreenRecording();

// Opens the desktop's settings for the grant, when such a program is installed.
void openScreenRecordingSettings();
void openAccessibilitySettings();

// The accessibility bus reports itself enabled (org.a11y.Status IsEnabled).
bool accessibilityTrusted();

// An X11 session (not Wayland, by session type or WAYLAND_DISPLAY) whose root window yields
// a 1x1 image.
bool screenRecordingOK();

}  // namespace tavro::Permissions
