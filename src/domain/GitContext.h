#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/Git.h"
#include "seams/Environment.h"
#include "seams/FileProbe.h"

namespace tavro {

// Which git repository a coding window belongs to: by a path in its title, by a
// repository name in its title, or by the most recently active repository. Looks at the
// disk only through `files`.
class GitContext {
 public:
  GitContext(std::shared_ptr<const FileProbe> files, std::vector<std::string> roots, int maxDepth,
             int64_t recentWindowMs, std::optional<std::string> home,
             std::string mountInfoFile = "/proc/self/mountinfo");

  // Roots and home folder from the environment, depth 2, a ten-minute recency window.
  static GitContext fromEnv(const Environment& env, std::shared_ptr<const FileProbe> files);

  std::optional<std::string> resolve(const std::optional<std::string>& title, int64_t nowMs) const;
  std::vector<Git::RepoEntry> scan() const;

  const std::vector<std::string>& roots() const { return roots_; }
  int maxDepth() const { return maxDepth_; }
  int64_t recentWindowMs() const { return recentWindowMs_; }

 private:
  std::shared_ptr<const FileProbe> files_;
  std::vector<std::string> roots_;
  int maxDepth_;
  int64_t recentWindowMs_;
  std::optional<std::string> home_;
  std::string mountInfoFile_;
};

}  // namespace tavro
