#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro {

// The few look-ups at files and folders that finding git repositories needs, so the rules
// that decide what to look at stay free of the disk and can be tested with a made-up tree.
// Paths are passed as they are; an implementation resolves relative ones against the
// current folder.
class FileProbe {
 public:
  // What a folder entry is by its own type, without following a symbolic link.
  enum class Kind { folder, link, other, unknown };

  struct Entry {
    std::string name;
    Kind kind = Kind::unknown;
  };

  virtual ~FileProbe() = default;

  // True when something exists at the path, following symbolic links.
  virtual bool exists(const std::string& path) const = 0;
  // True when the path is a folder, following symbolic links.
  virtual bool isFolder(const std::string& path) const = 0;
  // What is at the path itself, not following a symbolic link; absent when nothing is
  // (a dangling link is something).
  virtual std::optional<Kind> kind(const std::string& path) const = 0;
  // The target of the symbolic link at the path; absent when it cannot be read.
  virtual std::optional<std::string> linkTarget(const std::string& path) const = 0;
  // The entries of a folder in the order it lists them, "." and ".." left out; empty when
  // it cannot be read.
  virtual std::vector<Entry> list(const std::string& folder) const = 0;
  // The modification time in milliseconds since the epoch, whole milliseconds toward zero,
  // following symbolic links; absent when it cannot be read.
  virtual std::optional<int64_t> modifiedMs(const std::string& path) const = 0;
  // The whole content of a file; absent when it cannot be read.
  virtual std::optional<std::string> read(const std::string& path) const = 0;
  // The current folder; absent when it cannot be found.
  virtual std::optional<std::string> currentFolder() const = 0;
};

}  // namespace tavro
