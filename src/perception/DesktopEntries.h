#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavro {

// Display names of installed applications, from the .desktop entries of the XDG data
// folders, looked up by a window's WM_CLASS.
class DesktopEntries {
 public:
  // Folders searched in order of precedence; empty means $XDG_DATA_HOME and $XDG_DATA_DIRS.
  explicit DesktopEntries(std::vector<std::string> applicationDirs = {});

  // The entry's Name for a window class (res_name, res_class), or absent.
  std::optional<std::string> nameFor(const std::string& resName, const std::string& resClass);

 private:
  struct Index {
    std::unordered_map<std::string, std::string> byWmClass;
    std::unordered_map<std::string, std::string> byId;
  };
  // Reads every entry of the folders; runs without the lock, since it walks the disk.
  Index scan() const;
  std::optional<std::string> find(const std::string& resName, const std::string& resClass) const;

  std::vector<std::string> dirs_;
  std::mutex mutex_;
  // Keys are ASCII-lower-cased: StartupWMClass values and desktop-file ids.
  std::unordered_map<std::string, std::string> byWmClass_;
  std::unordered_map<std::string, std::string> byId_;
  std::chrono::steady_clock::time_point scannedAt_{};
  bool scanned_ = false;
};

}  // namespace tavro
