#include "domain/GitContext.h"

#include "text/Unicode.h"

namespace tavro {

GitContext::GitContext(std::shared_ptr<const FileProbe> files, std::vector<std::string> roots,
                       int maxDepth, int64_t recentWindowMs, std::optional<std::string> home,
                       std::string mountInfoFile)
    : files_(std::move(files)),
      roots_(std::move(roots)),
      maxDepth_(maxDepth),
      recentWindowMs_(recentWindowMs),
      home_(std::move(home)),
      mountInfoFile_(std::move(mountInfoFile)) {}

GitContext GitContext::fromEnv(const Environment& env, std::shared_ptr<const FileProbe> files) {
  auto roots = Git::workspaceRootsFromEnv(env, *files);
  return {std::move(files), std::move(roots), 2, 600000, Git::homeDir(env)};
}

std::vector<Git::RepoEntry> GitContext::scan() const {
  std::vector<Git::RepoEntry> entries;
  for (const std::string& root : roots_) {
    if (entries.size() >= Git::kMaxRepos) break;
    Git::collect(root, maxDepth_, entries, *files_);
  }
  return entries;
}

std::optional<std::string> GitContext::resolve(const std::optional<std::string>& title,
                                               int64_t nowMs) const {
  std::vector<Git::RepoEntry> entries;
  if (title) {
    // The mount table matters only when the title holds a path to look at.
    const bool hasPath = title->find('/') != std::string::npos;
    const auto mounts =
        hasPath ? Git::readMountInfo(*files_, mountInfoFile_) : std::vector<Git::MountPoint>{};
    if (hasPath) {
      if (auto folder = Git::repoFromTitle(*title, home_, mounts, *files_))
        return Git::lastComponent(*folder);
    }
    entries = scan();
    const std::string titleLower = Unicode::nfc(Unicode::lower(*title));
    const Git::RepoEntry* best = nullptr;
    for (const Git::RepoEntry& e : entries) {
      if (e.name.size() <= 2) continue;
      if (best != nullptr && e.name.size() <= best->name.size()) continue;
      if (Git::containsWord(titleLower, Unicode::nfc(Unicode::lower(e.name)))) best = &e;
    }
    if (best != nullptr) return best->name;
  } else {
    entries = scan();
  }
  const Git::RepoEntry* recent = nullptr;
  for (const Git::RepoEntry& e : entries) {
    if (nowMs - e.recencyMs > recentWindowMs_) continue;
    if (recent == nullptr || e.recencyMs >= recent->recencyMs) recent = &e;
  }
  if (recent != nullptr) return recent->name;
  return std::nullopt;
}

}  // namespace tavro
