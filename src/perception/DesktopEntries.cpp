#include "perception/DesktopEntries.h"

#include <gio/gdesktopappinfo.h>

#include <filesystem>
#include <memory>

#include "text/Ascii.h"
#include "text/Unicode.h"

namespace tavro {

namespace {

namespace fs = std::filesystem;

// The XDG data folders, as GLib reads them: $XDG_DATA_HOME, then $XDG_DATA_DIRS.
std::vector<std::string> defaultDirs() {
  std::vector<std::string> out{std::string(g_get_user_data_dir()) + "/applications"};
  for (const gchar* const* dir = g_get_system_data_dirs(); *dir != nullptr; ++dir) {
    out.push_back(std::string(*dir) + "/applications");
  }
  return out;
}

struct Entry {
  std::string name;
  std::string wmClass;
};

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// GIO reads the entry as the desktop does: the Name in the user's language, and nothing
// for an entry that is not an application or whose TryExec program is missing.
std::optional<Entry> readEntry(const fs::path& path) {
  std::unique_ptr<GDesktopAppInfo, GObjectUnref> info(
      g_desktop_app_info_new_from_filename(path.c_str()));
  if (!info || g_desktop_app_info_get_is_hidden(info.get())) return std::nullopt;
  const char* name = g_app_info_get_name(G_APP_INFO(info.get()));
  if (name == nullptr || *name == '\0') return std::nullopt;
  Entry e;
  e.name = Unicode::repairUtf8(name);
  if (const char* wmClass = g_desktop_app_info_get_startup_wm_class(info.get())) {
    e.wmClass = wmClass;
  }
  return e;
}

}  // namespace

DesktopEntries::DesktopEntries(std::vector<std::string> applicationDirs)
    : dirs_(std::move(applicationDirs)) {}

DesktopEntries::Index DesktopEntries::scan() const {
  Index index;
  const std::vector<std::string> dirs = dirs_.empty() ? defaultDirs() : dirs_;
  for (const std::string& dir : dirs) {
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    if (ec) continue;
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const fs::path& p = it->path();
      if (p.extension() != ".desktop" || !it->is_regular_file(ec)) continue;
      auto entry = readEntry(p);
      if (!entry) continue;
      // The desktop-file id: the path below the applications folder with '/' as '-'.
      std::string id = fs::relative(p, dir, ec).replace_extension().string();
      for (char& c : id) {
        if (c == '/') c = '-';
      }
      // Earlier folders take precedence, as in the XDG menu rules.
      index.byId.emplace(Ascii::lower(id), entry->name);
      if (!entry->wmClass.empty()) {
        index.byWmClass.emplace(Ascii::lower(entry->wmClass), entry->name);
      }
    }
  }
  return index;
}

std::optional<std::string> DesktopEntries::find(const std::string& resName,
                                                const std::string& resClass) const {
  for (const std::string& key : {Ascii::lower(resClass), Ascii::lower(resName)}) {
    if (key.empty()) continue;
    if (auto it = byWmClass_.find(key); it != byWmClass_.end()) return it->second;
  }
  for (const std::string& key : {Ascii::lower(resClass), Ascii::lower(resName)}) {
    if (key.empty()) continue;
    if (auto it = byId_.find(key); it != byId_.end()) return it->second;
    // Reverse-DNS ids (org.example.App) match the class "App".
    for (const auto& [id, name] : byId_) {
      const auto dot = id.rfind('.');
      if (dot != std::string::npos && id.compare(dot + 1, std::string::npos, key) == 0) {
        return name;
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> DesktopEntries::nameFor(const std::string& resName,
                                                   const std::string& resClass) {
  // Applications installed while we run are picked up, but a class without an entry does
  // not rescan the folders on every look.
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex_);
    if (scanned_) {
      auto hit = find(resName, resClass);
      if (hit || now - scannedAt_ <= std::chrono::seconds(60)) return hit;
    }
  }
  Index fresh = scan();
  std::lock_guard lock(mutex_);
  byWmClass_ = std::move(fresh.byWmClass);
  byId_ = std::move(fresh.byId);
  scannedAt_ = now;
  scanned_ = true;
  return find(resName, resClass);
}

}  // namespace tavro
