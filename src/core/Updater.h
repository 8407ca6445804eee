#pragma once

namespace tavro {

// The self-update entry of the menus. On Linux the system's packages update Tavro, so the
// backend is disabled: it never checks, downloads or runs anything.
class Updater {
 public:
  bool canCheckForUpdates() const { return false; }
  void checkForUpdates() {}
};

}  // namespace tavro
