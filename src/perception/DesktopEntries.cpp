#include "perception/DesktopEntries.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "text/Unicode.h"

namespace tavro {

namespace {

namespace fs = std::filesystem;

std::string asciiLower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::vector<std::string> defaultDirs() {
  std::vector<std::string> out;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome && *dataHome) {
    out.push_back(std::string(dataHome) + "/applications");
  } else if (home && *home) {
    out.push_back(std::string(home) + "/.local/share/applications");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    if (end > start) out.push_back(dirs.substr(start, end - start) + "/applications");
    start = end + 1;
  }
  return out;
}

// The user's language for localized names, as the XDG rules read it: LC_ALL, then
// LC_MESSAGES, then LANG, without encoding; "de_DE@euro" yields {"de_DE", "de"}.
std::vector<std::string> localeKeys() {
  std::string locale;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      locale = v;
      break;
    }
  }
  if (auto at = locale.find('@'); at != std::string::npos) locale.resize(at);
  if (auto dot = locale.find('.'); dot != std::string::npos) locale.resize(dot);
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::vector<std::string> keys = {locale};
  if (auto us = locale.find('_'); us != std::string::npos) keys.push_back(locale.substr(0, us));
  return keys;
}

struct Entry {
  std::string name;
  std::string wmClass;
  bool hidden = false;
  bool application = false;
};

std::optional<Entry> readEntry(const fs::path& path, const std::vector<std::string>& locales) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  Entry e;
  // Best localized name so far: its rank in `locales` (lower is better).
  std::size_t localRank = locales.size();
  bool inMain = false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inMain = line == "[Desktop Entry]";
      continue;
    }
    if (!inMain) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string value = line.substr(eq + 1);
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    if (key == "Name" && localRank == locales.size()) {
      e.name = Unicode::repairUtf8(value);
    } else if (key.size() > 6 && key.compare(0, 5, "Name[") == 0 && key.back() == ']') {
      const std::string lang = key.substr(5, key.size() - 6);
      for (std::size_t i = 0; i < localRank; ++i) {
        if (locales[i] == lang) {
          e.name = Unicode::repairUtf8(value);
          localRank = i;
          break;
        }
      }
    } else if (key == "StartupWMClass")
      e.wmClass = value;
    else if (key == "Hidden")
      e.hidden = value == "true";
    else if (key == "Type")
      e.application = value == "Application";
  }
  if (e.name.empty() || e.hidden || !e.application) return std::nullopt;
  return e;
}

}  // namespace

DesktopEntries::DesktopEntries(std::vector<std::string> applicationDirs)
    : dirs_(std::move(applicationDirs)) {}

DesktopEntries::Index DesktopEntries::scan() const {
  Index index;
  const std::vector<std::string> dirs = dirs_.empty() ? defaultDirs() : dirs_;
  const std::vector<std::string> locales = localeKeys();
  for (const std::string& dir : dirs) {
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    if (ec) continue;
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const fs::path& p = it->path();
      if (p.extension() != ".desktop" || !it->is_regular_file(ec)) continue;
      auto entry = readEntry(p, locales);
      if (!entry) continue;
      // The desktop-file id: the path below the applications folder with '/' as '-'.
      std::string id = fs::relative(p, dir, ec).replace_extension().string();
      for (char& c : id) {
        if (c == '/') c = '-';
      }
      // Earlier folders take precedence, as in the XDG menu rules.
      index.byId.emplace(asciiLower(id), entry->name);
      if (!entry->wmClass.empty()) {
        index.byWmClass.emplace(asciiLower(entry->wmClass), entry->name);
      }
    }
  }
  return index;
}

std::optional<std::string> DesktopEntries::find(const std::string& resName,
                                                const std::string& resClass) const {
  for (const std::string& key : {asciiLower(resClass), asciiLower(resName)}) {
    if (key.empty()) continue;
    if (auto it = byWmClass_.find(key); it != byWmClass_.end()) return it->second;
  }
  for (const std::string& key : {asciiLower(resClass), asciiLower(resName)}) {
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
