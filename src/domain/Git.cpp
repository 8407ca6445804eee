/*
 * Finds the git repositories a user works in, and checks paths before they are touched.
 * workspaceRoots picks the folders to scan, collect walks them for ".git" entries, and
 * repoRecencyMs dates each repository found. For a window title, repoFromTitle takes path-like
 * words. It passes each through isSafeToProbe, which resolves the path one component at a time
 * against a mount table from parseMountInfo and refuses network or kernel file systems, and then
 * through walkUpToGit. Every file access goes through the FileProbe the caller passes, so the
 * logic can run against any file view.
 */
#include "domain/Git.h"

#include <algorithm>
#include <array>

#include "text/Unicode.h"

namespace tavro::Git {

namespace {

// An empty base is the current folder, as an empty HOME is.
std::string join(std::string_view base, std::string_view rest) {
  std::string out(base);
  // An empty base returns `rest` unchanged, so the path stays relative to the current folder. A
  // base ending in '/' gets no second slash.
  if (rest.empty() || out.empty()) return out.append(rest);
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(rest);
  return out;
}

std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    const std::size_t b = i;
    while (i < path.size() && path[i] != '/') ++i;
    if (i > b) parts.push_back(path.substr(b, i - b));
  }
  return parts;
}

// "/a/./b/../c" -> "/a/c"; ".." never climbs above the root.
std::string lexicallyNormal(std::string_view absolutePath) {
  // Runs of '/' and empty components are dropped by splitPath, so "//a//b" gives "/a/b" and "/.."
  // gives "/".
  std::vector<std::string_view> kept;
  for (std::string_view part : splitPath(absolutePath)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  std::string out;
  for (std::string_view part : kept) {
    out.push_back('/');
    out.append(part);
  }
  return out.empty() ? "/" : out;
}

// True when `path` is `prefix` or lies below it, component by component.
bool isUnder(std::string_view path, std::string_view prefix) {
  // Matching whole components keeps "/a/bc" from counting as under "/a/b": after the prefix, the
  // next character must be '/'.
  if (prefix == "/") return true;
  if (path.size() < prefix.size() || path.substr(0, prefix.size()) != prefix) return false;
  return path.size() == prefix.size() || path[prefix.size()] == '/';
}

bool isRemoteOrVirtualType(std::string_view type) {
  static constexpr std::array<std::string_view, 38> kTypes = {
      // network file systems and the automounter in front of them
      "autofs", "nfs", "nfs4", "cifs", "smb3", "smbfs", "afs", "9p", "ceph", "glusterfs", "lustre",
      "davfs", "ncpfs", "coda", "gfs2", "ocfs2", "fuse", "fuseblk", "rpc_pipefs",
      // kernel and other virtual file systems
      "proc", "sysfs", "devtmpfs", "devpts", "debugfs", "tracefs", "securityfs", "cgroup",
      "cgroup2", "configfs", "fusectl", "pstore", "bpf", "efivarfs", "mqueue", "hugetlbfs",
      "binfmt_misc", "nfsd", "selinuxfs"};
  // Any "fuse." subtype counts too, as well as the plain names listed.
  if (type.substr(0, 5) == "fuse.") return true;
  return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

std::string decodeMountPath(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // The mount table writes some characters as a backslash and three octal digits. Example:
    // "/mnt/my\040disk" gives (0*64 + 4*8 + 0) = 32, a space, so "/mnt/my disk". A backslash not
    // followed by such digits is kept as it is.
    if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '3' &&
        raw[i + 2] >= '0' && raw[i + 2] <= '7' && raw[i + 3] >= '0' && raw[i + 3] <= '7') {
      out.push_back(
          static_cast<char>((raw[i + 1] - '0') * 64 + (raw[i + 2] - '0') * 8 + (raw[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(raw[i]);
    }
  }
  return out;
}

bool isKeptTitleChar(char c) {
  return !(c == '"' || c == '\'' || c == '(' || c == ')' || c == '[' || c == ']' || c == '<' ||
           c == '>' || c == ',');
}

// Splits at White_Space scalars, dropping empty pieces.
std::vector<std::string> splitWhiteSpace(std::string_view text) {
  // Repaired first, so the lead-byte lengths below always cover whole scalars.
  const std::string valid = Unicode::repairUtf8(text);
  std::vector<std::string> pieces;
  std::string current;
  std::size_t i = 0;
  while (i < valid.size()) {
    const auto b = static_cast<unsigned char>(valid[i]);
    const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const std::string_view scalar = std::string_view(valid).substr(i, len);
    if (Unicode::isWhiteSpace(Unicode::firstScalar(scalar))) {
      if (!current.empty()) pieces.push_back(std::move(current));
      current.clear();
    } else {
      current.append(scalar);
    }
    i += len;
  }
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

bool clusterIsLetterOrNumber(std::string_view text, std::size_t begin, std::size_t end) {
  // A cluster is judged by its first scalar only.
  return Unicode::isLetterOrNumber(Unicode::firstScalar(text.substr(begin, end - begin)));
}

}  // namespace

std::optional<std::string> homeDir(const Environment& env) {
  // A HOME that is set but empty is still returned, and join then treats it as the current folder.
  if (auto home = env.get("HOME")) return home;
  return env.get("USERPROFILE");
}

std::vector<std::string> workspaceRoots(const std::optional<std::string>& rootsVar,
                                        const std::optional<std::string>& home,
                                        const FileProbe& files) {
  std::vector<std::string> roots;
  // When the variable is set, even to an empty list, the default folder names are not tried.
  // Example: "~/code, /opt/src" with home "/home/u" gives "/home/u/code" and "/opt/src", each kept
  // only if it is a folder. The loop runs to size inclusive, so an item after a final comma is
  // visited and skipped as empty. Without a home, "~/x" is probed as written.
  if (rootsVar) {
    std::size_t start = 0;
    while (start <= rootsVar->size()) {
      auto comma = rootsVar->find(',', start);
      if (comma == std::string::npos) comma = rootsVar->size();
      std::string item = Unicode::trim(std::string_view(*rootsVar).substr(start, comma - start));
      start = comma + 1;
      if (item.empty()) continue;
      if (item.rfind("~/", 0) == 0 && home) item = join(*home, std::string_view(item).substr(2));
      if (files.isFolder(item)) roots.push_back(std::move(item));
    }
    return roots;
  }
  // With no list and no home there is nothing to look under.
  if (!home) return roots;
  static constexpr std::array<std::string_view, 12> kDefaults = {
      "GitHub", "github",    "Code", "code",  "Projects", "projects",
      "dev",    "Developer", "src",  "repos", "work",     "workspace"};
  for (std::string_view name : kDefaults) {
    std::string path = join(*home, name);
    if (files.isFolder(path)) roots.push_back(std::move(path));
  }
  return roots;
}

std::vector<std::string> workspaceRootsFromEnv(const Environment& env, const FileProbe& files) {
  return workspaceRoots(env.get("TAVRO_WORKSPACE_ROOTS"), homeDir(env), files);
}

const std::array<std::string_view, 32>& codingApps() {
  static constexpr std::array<std::string_view, 32> kApps = {"code",
                                                             "visual studio code",
                                                             "code - insiders",
                                                             "cursor",
                                                             "windsurf",
                                                             "zed",
                                                             "sublime text",
                                                             "intellij idea",
                                                             "pycharm",
                                                             "webstorm",
                                                             "goland",
                                                             "rustrover",
                                                             "clion",
                                                             "phpstorm",
                                                             "rubymine",
                                                             "datagrip",
                                                             "android studio",
                                                             "xcode",
                                                             "vim",
                                                             "neovim",
                                                             "nvim",
                                                             "emacs",
                                                             "terminal",
                                                             "iterm",
                                                             "iterm2",
                                                             "warp",
                                                             "alacritty",
                                                             "kitty",
                                                             "wezterm",
                                                             "ghostty",
                                                             "hyper",
                                                             "tabby"};
  return kApps;
}

bool isCodingSignal(std::string_view app, const std::optional<std::string>& title) {
  static constexpr std::array<std::string_view, 23> kTitleMarkers = {
      ".rs",  ".ts",   ".tsx",  ".js",     ".jsx",   ".py",  ".go",  ".java",
      ".kt",  ".rb",   ".php",  ".cpp",    ".swift", ".sql", ".sh",  ".toml",
      ".yml", ".yaml", "cargo", "npm run", "git ",   "~/",   "/src/"};
  const std::string appLower = Unicode::lower(app);
  // Substring matches on the lowered app name, so any name containing "code" or "warp" counts.
  // Title markers are then tried the same way.
  for (std::string_view m : codingApps()) {
    if (appLower.find(m) != std::string::npos) return true;
  }
  if (!title) return false;
  const std::string titleLower = Unicode::lower(*title);
  for (std::string_view m : kTitleMarkers) {
    if (titleLower.find(m) != std::string::npos) return true;
  }
  return false;
}

std::vector<MountPoint> parseMountInfo(std::string_view text) {
  std::vector<MountPoint> mounts;
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    auto lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    // id parent major:minor root mount-point options [optional...] - type source super
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      const std::size_t b = i;
      while (i < line.size() && line[i] != ' ') ++i;
      if (i > b) fields.push_back(line.substr(b, i - b));
    }
    // A line needs the six fixed fields before the optional ones. The "-" separator is searched
    // from the seventh field on, and the field after it is the file system type. Lines without the
    // separator or a type are skipped. Field 4, the mount point, is unescaped.
    if (fields.size() < 7) continue;
    const auto dash = std::find(fields.begin() + 6, fields.end(), std::string_view("-"));
    if (dash == fields.end() || dash + 1 == fields.end()) continue;
    mounts.push_back({decodeMountPath(fields[4]), std::string(*(dash + 1))});
  }
  return mounts;
}

std::vector<MountPoint> readMountInfo(const FileProbe& files, const std::string& file) {
  const auto text = files.read(file);
  if (!text) return {};
  return parseMountInfo(*text);
}

bool isRemoteOrVirtual(std::string_view path, const std::vector<MountPoint>& mounts) {
  // These trees are refused by path alone, whatever the mount table says.
  for (std::string_view special : {"/proc", "/sys", "/dev"}) {
    if (isUnder(path, special)) return true;
  }
  // The file system that serves a path is the one with the longest mount point above
  // it; of two at the same point the later one is mounted on top.
  const MountPoint* best = nullptr;
  for (const MountPoint& m : mounts) {
    // The ">=" lets a later entry at the same point replace an earlier one, so the entry mounted
    // on top decides the type.
    if (isUnder(path, m.path) && (best == nullptr || m.path.size() >= best->path.size())) {
      best = &m;
    }
  }
  return best != nullptr && isRemoteOrVirtualType(best->fsType);
}

bool isSafeToProbe(const std::string& absolutePath, const std::vector<MountPoint>& mounts,
                   const FileProbe& files) {
  // Resolves the path one component at a time, judging each step by its text before it
  // is touched, and following symbolic links the same way.
  std::vector<std::string> pending;
  // Reversed, so back() is always the next component to resolve. A link's components are pushed
  // the same way in front of the remaining ones.
  for (std::string_view part : splitPath(absolutePath)) pending.emplace_back(part);
  std::reverse(pending.begin(), pending.end());
  std::string resolved = "/";
  int links = 0;
  bool missing = false;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == ".") continue;
    // ".." pops from the already resolved path, so it climbs out of a followed link's target, not
    // out of the link text.
    if (part == "..") {
      resolved += "/..";
      resolved = lexicallyNormal(resolved);
      continue;
    }
    const std::string next = join(resolved, part);
    // Each step is checked against the mount table before the probe looks at it, so no network or
    // kernel file system is ever touched.
    if (isRemoteOrVirtual(next, mounts)) return false;
    if (missing) {
      resolved = next;
      continue;
    }
    // A missing entry stops probing. The remaining components are still checked by text alone,
    // since they cannot exist.
    const auto kind = files.kind(next);
    if (!kind) {
      missing = true;  // nothing below a missing entry exists, so nothing more to follow
      resolved = next;
      continue;
    }
    if (*kind != FileProbe::Kind::link) {
      resolved = next;
      continue;
    }
    // More than 40 followed links, or an unreadable or empty target, refuses the whole path.
    if (++links > 40) return false;
    const std::string target = files.linkTarget(next).value_or(std::string());
    if (target.empty()) return false;
    // An absolute target restarts from the root. A relative one resolves from the link's own
    // folder, because `resolved` has not yet taken the link's name.
    if (target.front() == '/') resolved.assign(1, '/');
    const auto parts = splitPath(target);
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
  }
  // The final path is checked once more, covering the root and a path left by ".." steps.
  return !isRemoteOrVirtual(resolved, mounts);
}

std::optional<std::string> repoFromTitle(std::string_view title,
                                         const std::optional<std::string>& home,
                                         const std::vector<MountPoint>& mounts,
                                         const FileProbe& files) {
  // Each piece loses surrounding quotes, brackets and commas, so "(~/src/app)," gives "~/src/app".
  // Only pieces starting with "~/" or '/' are tried, in title order, and the first one that
  // reaches a repository wins.
  for (const std::string& raw : splitWhiteSpace(title)) {
    std::size_t b = 0;
    std::size_t e = raw.size();
    while (b < e && !isKeptTitleChar(raw[b])) ++b;
    while (e > b && !isKeptTitleChar(raw[e - 1])) --e;
    const std::string_view piece = std::string_view(raw).substr(b, e - b);
    std::string candidate;
    if (piece.substr(0, 2) == "~/") {
      // Without a home, a "~/" piece ends the search for the whole title, not just for this piece.
      if (!home) return std::nullopt;
      candidate = join(*home, piece.substr(2));
    } else if (!piece.empty() && piece.front() == '/') {
      candidate = std::string(piece);
    } else {
      continue;
    }
    if (candidate.empty() || candidate.front() != '/') {
      // A relative home folder lies below the current folder; the mount table names
      // absolute paths only.
      const auto cwd = files.currentFolder();
      if (!cwd) continue;
      candidate = join(*cwd, candidate);
    }
    // Normalised before the safety check, so ".." cannot step around it.
    candidate = lexicallyNormal(candidate);
    if (!isSafeToProbe(candidate, mounts, files)) continue;
    if (auto repo = walkUpToGit(candidate, files)) return repo;
  }
  return std::nullopt;
}

std::optional<std::string> walkUpToGit(const std::string& location, const FileProbe& files) {
  std::string dir = location;
  // A path to an existing file starts the walk at its folder: "/a/b.rs" starts at "/a" and "/b.rs"
  // starts at "/".
  if (files.exists(location) && !files.isFolder(location)) {
    const auto slash = dir.find_last_of('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
  }
  // At most kMaxWalkUp folders are checked, each for a ".git" entry and then its parent. Example:
  // "/h/r/src" checks "/h/r/src", then "/h/r", and returns "/h/r" if its ".git" exists. Trailing
  // slashes are ignored when climbing.
  for (int checked = 0; checked < kMaxWalkUp; ++checked) {
    if (files.exists(join(dir, ".git"))) return dir;
    std::string parent;
    const auto trimmedEnd = dir.find_last_not_of('/');
    // A path of only slashes is the root: its ".git" was just checked and nothing lies above.
    if (trimmedEnd == std::string::npos) return std::nullopt;  // the root
    const auto slash = dir.find_last_of('/', trimmedEnd);
    // A relative path without a slash has no parent to climb to.
    if (slash == std::string::npos) return std::nullopt;
    parent = slash == 0 ? "/" : dir.substr(0, slash);
    if (parent == dir) return std::nullopt;
    dir = std::move(parent);
  }
  return std::nullopt;
}

void collect(const std::string& dir, int depth, std::vector<RepoEntry>& into,
             const FileProbe& files) {
  // The cap is checked on entry and after each child, so the scan stops at kMaxRepos repositories.
  if (into.size() >= kMaxRepos) return;
  // A folder holding ".git" is recorded and not scanned further, so repositories nested inside it
  // are not found.
  if (files.exists(join(dir, ".git"))) {
    into.push_back({lastComponent(dir), repoRecencyMs(dir, files)});
    return;
  }
  if (depth <= 0) return;
  // Links and unknown kinds are asked once more whether they lead to a folder. Plain folders are
  // not probed again.
  for (const FileProbe::Entry& entry : files.list(dir)) {
    if (entry.name.empty() || entry.name.front() == '.') continue;
    const std::string child = join(dir, entry.name);
    // Hidden entries are skipped before a link is followed, so none of them is touched.
    const bool folder =
        entry.kind == FileProbe::Kind::folder ||
        ((entry.kind == FileProbe::Kind::link || entry.kind == FileProbe::Kind::unknown) &&
         files.isFolder(child));
    if (!folder) continue;
    collect(child, depth - 1, into, files);
    if (into.size() > kMaxRepos - 1) break;
  }
}

bool containsWord(std::string_view text, std::string_view word) {
  if (word.empty()) return false;
  // Boundaries include both ends, so a text of n clusters gives n+1 of them. A match must start
  // and end on cluster boundaries, and the clusters next to it must not begin with a letter or
  // number. Example: "go" in "golang go" fails at 0 because 'l' follows, then matches at the final
  // word.
  const std::vector<std::size_t> tb = Unicode::graphemeBoundaries(text);
  const std::size_t wordClusters = Unicode::graphemeBoundaries(word).size() - 1;
  const std::size_t textClusters = tb.size() - 1;
  if (textClusters < wordClusters) return false;
  std::size_t i = 0;
  while (i + wordClusters <= textClusters) {
    const std::size_t b = tb[i];
    const std::size_t e = tb[i + wordClusters];
    if (text.substr(b, e - b) != word) {
      ++i;
      continue;
    }
    const bool beforeOk = i == 0 || !clusterIsLetterOrNumber(text, tb[i - 1], b);
    const bool afterOk = i + wordClusters == textClusters ||
                         !clusterIsLetterOrNumber(text, e, tb[i + wordClusters + 1]);
    if (beforeOk && afterOk) return true;
    // After a match with a letter or number beside it, the search resumes past the whole word.
    i += wordClusters;
  }
  return false;
}

int64_t repoRecencyMs(const std::string& repo, const FileProbe& files) {
  // The newest of the index, HEAD, the HEAD log and the folder itself. Missing times are ignored,
  // and 0 means none could be read.
  int64_t best = 0;
  bool any = false;
  const std::string git = join(repo, ".git");
  for (const std::string& p :
       {join(git, "index"), join(git, "HEAD"), join(git, "logs/HEAD"), repo}) {
    if (auto t = files.modifiedMs(p)) {
      best = any ? std::max(best, *t) : *t;
      any = true;
    }
  }
  return any ? best : 0;
}

// Trailing slashes are ignored: "/a/b/" gives "b", "///" gives "/", "" gives "" and "name" gives
// "name".
std::string lastComponent(std::string_view path) {
  const auto end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return path.empty() ? std::string() : "/";
  const auto slash = path.find_last_of('/', end);
  const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(path.substr(begin, end + 1 - begin));
}

}  // namespace tavro::Git
