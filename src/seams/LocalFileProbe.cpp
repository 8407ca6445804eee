/*
 * Answers file-system questions with POSIX calls: `stat` for existence, the folder test and
 * modification time, `lstat` and `readlink` for links, `opendir`/`readdir` for listings, an
 * `ifstream` for contents and `getcwd` for the working folder. The methods share no state and none
 * calls another. A failure comes back as `false`, `nullopt` or an empty list rather than as an
 * exception.
 */
#include "seams/LocalFileProbe.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace tavro {

namespace {

// Lets `unique_ptr` close the directory stream on every way out of `list`, early returns included.
struct FolderCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

bool LocalFileProbe::exists(const std::string& path) const {
  struct stat st {};
  // `stat` follows links, so a link whose target is missing counts as absent.
  return ::stat(path.c_str(), &st) == 0;
}

bool LocalFileProbe::isFolder(const std::string& path) const {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<FileProbe::Kind> LocalFileProbe::kind(const std::string& path) const {
  struct stat st {};
  // `lstat` does not follow links, so a link to a folder is reported as `link`, while `isFolder`
  // on the same path is true.
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  if (S_ISDIR(st.st_mode)) return Kind::folder;
  if (S_ISLNK(st.st_mode)) return Kind::link;
  return Kind::other;
}

std::optional<std::string> LocalFileProbe::linkTarget(const std::string& path) const {
  std::string target(4096, '\0');
  // `readlink` writes no terminating NUL, so the returned count `n` alone sets the length kept
  // below.
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  // `n` is -1 when the path is not a link or cannot be read.
  if (n <= 0) return std::nullopt;
  target.resize(static_cast<std::size_t>(n));
  return target;
}

std::vector<FileProbe::Entry> LocalFileProbe::list(const std::string& folder) const {
  std::vector<Entry> entries;
  std::unique_ptr<DIR, FolderCloser> d(::opendir(folder.c_str()));
  if (!d) return entries;
  while (const dirent* entry = ::readdir(d.get())) {
    const std::string_view name = entry->d_name;
    // Skips the entries for the folder itself and its parent.
    if (name == "." || name == "..") continue;
    Kind k = Kind::other;
    // `d_type` comes from the directory listing without a `stat`. A file system that does not fill
    // it gives `DT_UNKNOWN`, which is passed on as `unknown` instead of being guessed as `other`.
    switch (entry->d_type) {
      case DT_DIR:
        k = Kind::folder;
        break;
      case DT_LNK:
        k = Kind::link;
        break;
      case DT_UNKNOWN:
        k = Kind::unknown;
        break;
      default:
        break;
    }
    entries.push_back({std::string(name), k});
  }
  return entries;
}

std::optional<int64_t> LocalFileProbe::modifiedMs(const std::string& path) const {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const int64_t sec = st.st_mtim.tv_sec;
  const int64_t nsec = st.st_mtim.tv_nsec;
  // Example: sec -1 and nsec 999999999 (one nanosecond before the epoch) give -1000 + 999 = -1, a
  // floor, which the next step lifts to 0.
  int64_t ms = sec * 1000 + nsec / 1000000;
  // Whole milliseconds toward zero, as for times after the epoch.
  if (sec < 0 && nsec % 1000000 != 0) ms += 1;
  return ms;
}

std::optional<std::string> LocalFileProbe::read(const std::string& path) const {
  // Binary mode hands the bytes back unchanged. An empty file gives an empty string, not
  // `nullopt`.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> LocalFileProbe::currentFolder() const {
  std::string buffer(4096, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return std::nullopt;
  // `getcwd` NUL-terminates the path, so its length trims the zeros left over from the 4096-byte
  // fill. A longer path makes `getcwd` return null, and the result is then `nullopt`.
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

}  // namespace tavro
