#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "seams/Environment.h"
#include "seams/FileProbe.h"

// The rules that find git repositories and judge windows of coding tools. What they look at
// on disk goes through the FileProbe they are given.
namespace tavro::Git {

// One repository found by a scan: its folder name as on disk and its latest activity.
struct RepoEntry {
  std::string name;
  int64_t recencyMs = 0;

  friend bool operator==(const RepoEntry&, const RepoEntry&) = default;
};

// One line of a mount table: where a file system is mounted and its type.
struct MountPoint {
  std::string path;
  std::string fsType;
};

inline constexpr std::size_t kMaxRepos = 2000;
inline constexpr int kMaxWalkUp = 40;

// HOME when present (whatever it holds), else USERPROFILE, else none.
std::optional<std::string> homeDir(const Environment& env);

// The roots named by a TAVRO_WORKSPACE_ROOTS value (present, even empty) or, without one,
// the usual code folders under the home folder; only existing folders are kept.
std::vector<std::string> workspaceRoots(const std::optional<std::string>& rootsVar,
                                        const std::optional<std::string>& home,
                                        const FileProbe& files);
// The same from TAVRO_WORKSPACE_ROOTS and the home folder of the environment.
std::vector<std::string> workspaceRootsFromEnv(const Environment& env, const FileProbe& files);

// Lower-case names (or parts of names) of editors, IDEs and terminals.
const std::array<std::string_view, 32>& codingApps();

bool isCodingSignal(std::string_view app, const std::optional<std::string>& title);

// Parses the text of /proc/self/mountinfo (octal escapes in mount points decoded).
std::vector<MountPoint> parseMountInfo(std::string_view text);
// The mount table of this process; empty when it cannot be read.
std::vector<MountPoint> readMountInfo(const FileProbe& files,
                                      const std::string& file = "/proc/self/mountinfo");

// True for a path on a network or virtual file system (NFS, SMB, FUSE, autofs, ...,
// and anything under /proc, /sys or /dev). Decided on the text alone: nothing is touched.
bool isRemoteOrVirtual(std::string_view absolutePath, const std::vector<MountPoint>& mounts);

// True when the path and every symbolic link on the way to it stay on local file
// systems, so probing it cannot hang on a server or trigger an automount.
bool isSafeToProbe(const std::string& absolutePath, const std::vector<MountPoint>& mounts,
                   const FileProbe& files);

// The repository folder named by an absolute or "~/" path in a window title. Paths on
// network or virtual file systems are not probed.
std::optional<std::string> repoFromTitle(std::string_view title,
                                         const std::optional<std::string>& home,
                                         const std::vector<MountPoint>& mounts,
                                         const FileProbe& files);

// The nearest folder at or above the location (at most 40 folders) that holds ".git".
std::optional<std::string> walkUpToGit(const std::string& location, const FileProbe& files);

// Appends the repositories in dir and below it, down to `depth` levels, up to 2000.
void collect(const std::string& dir, int depth, std::vector<RepoEntry>& into,
             const FileProbe& files);

// True when the word occurs in the text with no letter or number on either side,
// comparing grapheme clusters.
bool containsWord(std::string_view text, std::string_view word);

// The latest of the modification times of .git/index, .git/HEAD, .git/logs/HEAD and the
// repository folder; 0 when none can be read.
int64_t repoRecencyMs(const std::string& repo, const FileProbe& files);

// The last component of a path ("/" for the root).
std::string lastComponent(std::string_view path);

}  // namespace tavro::Git
