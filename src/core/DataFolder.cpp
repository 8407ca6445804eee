#include "core/DataFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

namespace tavro::DataFolder {

namespace {

const char* const kFolderName = "app.tavro.desktop";
const char* const kDatabaseName = "tavro-raw.sqlite";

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

bool prepare(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

std::unique_ptr<Store> openStore(const std::string& folder) {
  try {
    const std::string file = folder + "/" + kDatabaseName;
    auto store = std::make_unique<Store>(file);
    // An existing database made readable by others is tightened to its owner.
    ::chmod(file.c_str(), 0600);
    return store;
  } catch (const std::exception&) {
  }
  try {
    return Store::inMemory();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace tavro::DataFolder
