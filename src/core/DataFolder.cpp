#include "core/DataFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

namespace tavro::DataFolder {

namespace {

const char* const kFolderName = "app.tavro.desktop";

}  // namespace

std::string pathFor(const std::optional<std::string>& xdgDataHome,
                    const std::optional<std::string>& home) {
  // The XDG base directory rules ignore a relative XDG_DATA_HOME.
  std::string base = xdgDataHome.value_or(std::string());
  if (base.empty() || base.front() != '/') {
    if (!home || home->empty()) return {};
    base = *home + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + kFolderName;
}

bool narrowToOwner(const std::string& path, mode_t most) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const mode_t mode = st.st_mode & 07777;
  // Only ever taken away: a folder or file the user made read-only stays read-only.
  const mode_t narrowed = mode & most;
  return narrowed == mode || ::chmod(path.c_str(), narrowed) == 0;
}

bool prepare(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return narrowToOwner(path, 0700);
}

}  // namespace tavro::DataFolder
