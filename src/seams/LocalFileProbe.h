/*
 * Declares the file probe backed by POSIX calls. Every override is const and the class has no
 * fields, so calls keep no state between them.
 */
#pragma once

#include "seams/FileProbe.h"

namespace tavro {

// The file system of this computer, through POSIX calls.
class LocalFileProbe : public FileProbe {
 public:
  bool exists(const std::string& path) const override;
  bool isFolder(const std::string& path) const override;
  // Unlike `exists` and `isFolder`, this does not follow links.
  std::optional<Kind> kind(const std::string& path) const override;
  std::optional<std::string> linkTarget(const std::string& path) const override;
  std::vector<Entry> list(const std::string& folder) const override;
  std::optional<int64_t> modifiedMs(const std::string& path) const override;
  std::optional<std::string> read(const std::string& path) const override;
  std::optional<std::string> currentFolder() const override;
};

}  // namespace tavro
