#include "domain/GitContext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "domain/Git.h"
#include "seams/LocalFileProbe.h"
#include "seams/ProcessEnvironment.h"

using namespace tavro;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kNow = 1'700'000'000'000;

// The tests set real environment variables, read through the process's environment.
const ProcessEnvironment kProcessEnv{};
// ... and real folders, looked at through this computer's file system.
const auto kDisk = std::make_shared<const LocalFileProbe>();

// Sets or unsets an environment variable for one test and restores it afterwards.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvVar() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class GitTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavro-git-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Resolve the temporary folder itself so that paths compare as written.
    root_ = fs::canonical(pattern).string();
  }
  void TearDown() override { fs::remove_all(root_); }

  [[nodiscard]] std::string path(const std::string& rel) const { return root_ + "/" + rel; }

  // Makes the folder on disk; the returned path is there for callers that want it.
  std::string dir(const std::string& rel) {
    fs::create_directories(path(rel));
    return path(rel);
  }

  void file(const std::string& rel, const std::string& text = "x") const {
    fs::create_directories(fs::path(path(rel)).parent_path());
    std::ofstream(path(rel)) << text;
  }

  // A repository whose folder, HEAD and index all carry the given time.
  std::string repo(const std::string& rel, int64_t ms = 0) {
    file(rel + "/.git/HEAD", "ref: refs/heads/main\n");
    file(rel + "/.git/index");
    setTime(rel + "/.git/HEAD", ms);
    setTime(rel + "/.git/index", ms);
    setTime(rel, ms);
    return path(rel);
  }

  void setTime(const std::string& rel, int64_t ms) const {
    timespec times[2];
    const int64_t sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    times[0].tv_sec = times[1].tv_sec = sec;
    times[0].tv_nsec = times[1].tv_nsec = (ms - sec * 1000) * 1000000;
    ASSERT_EQ(::utimensat(AT_FDCWD, path(rel).c_str(), times, 0), 0) << rel;
  }

  std::string root_;
};

}  // namespace

TEST_F(GitTree, WorkspaceRootsFollowTheEnvironment) {
  dir("home/a");
  dir("home/GitHub");
  dir("home/code");
  dir("home/work");
  dir("b");
  file("home/notafolder");
  const std::string home = path("home");
  {
    EnvVar h("HOME", home), r("TAVRO_WORKSPACE_ROOTS", "");
    EXPECT_TRUE(
        Git::workspaceRootsFromEnv(kProcessEnv, *kDisk).empty());  // set but empty: no fallback
  }
  {
    EnvVar h("HOME", home),
        r("TAVRO_WORKSPACE_ROOTS", " ~/a ,\t" + path("b") + "\n, ~/missing,~/notafolder,, ");
    EXPECT_EQ(Git::workspaceRootsFromEnv(kProcessEnv, *kDisk),
              (std::vector<std::string>{home + "/a", path("b")}));
  }
  {
    EnvVar h("HOME", home), r("TAVRO_WORKSPACE_ROOTS", std::nullopt);
    EXPECT_EQ(Git::workspaceRootsFromEnv(kProcessEnv, *kDisk),
              (std::vector<std::string>{home + "/GitHub", home + "/code", home + "/work"}));
  }
  {
    EnvVar h("HOME", std::nullopt), u("USERPROFILE", home),
        r("TAVRO_WORKSPACE_ROOTS", std::nullopt);
    EXPECT_EQ(Git::homeDir(kProcessEnv), home);
    EXPECT_EQ(Git::workspaceRootsFromEnv(kProcessEnv, *kDisk).size(), 3u);
  }
  {
    EnvVar h("HOME", std::nullopt), u("USERPROFILE", std::nullopt),
        r("TAVRO_WORKSPACE_ROOTS", std::nullopt);
    EXPECT_TRUE(Git::workspaceRootsFromEnv(kProcessEnv, *kDisk).empty());
  }
  {
    // Without a home folder "~/a" is a relative path whose first folder is named "~".
    dir("cwd/~/a");
    const auto old = fs::current_path();
    fs::current_path(path("cwd"));
    EnvVar h("HOME", std::nullopt), u("USERPROFILE", std::nullopt),
        r("TAVRO_WORKSPACE_ROOTS", "~/a");
    EXPECT_EQ(Git::workspaceRootsFromEnv(kProcessEnv, *kDisk), (std::vector<std::string>{"~/a"}));
    // An empty home folder is the current folder, not the file system's root.
    dir("cwd/a");
    EnvVar emptyHome("HOME", "");
    EXPECT_EQ(Git::workspaceRootsFromEnv(kProcessEnv, *kDisk), (std::vector<std::string>{"a"}));
    fs::current_path(old);
  }
}

TEST(Git, CodingSignals) {
  struct Case {
    std::string app;
    std::optional<std::string> title;
    bool coding;
  };
  const std::vector<Case> cases = {
      {"Visual Studio Code", std::nullopt, true},
      {"Barcode Scanner", std::nullopt, true},
      {"XTERM", "user@host: ~/src", true},
      {"Firefox", "https://x.google.com", true},  // ".go" anywhere counts
      {"Firefox", "Inbox", false},
      {"Firefox", std::nullopt, false},
      {"Kate", "MAIN.RS", true},
      {"Kate", "git status", true},
      {"Kate", "gitk", false},
      {"Kate", "\u212Aate notes", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Git::isCodingSignal(c.app, c.title), c.coding) << c.app;
}

TEST(Git, ContainsWholeWordByGraphemeCluster) {
  struct Case {
    std::string text, word;
    bool found;
  };
  const std::vector<Case> cases = {
      {"web: index.ts", "web", true},
      {"webpack config", "web", false},
      {"lego-go-go", "go-go", false},  // the overlapping occurrence is never tried
      {"go-go", "go-go", true},
      {"tavro", "tavro", true},
      {"tav", "tavro", false},
      {"x", "", false},
      {"cafe\u0301 notes", "cafe", false},  // the "e" is part of the cluster "é"
      {"cafe\u0301 notes", "cafe\u0301", true},
      {"\U0001F469\u200D\U0001F4BBtavro\u00A0x", "tavro", true},
      {"x\u2028tavro", "tavro", true},
      {"\u0661tavro", "tavro", false},  // a digit outside ASCII is a number
      {"i\u0307stanbul", "i", false},   // the lower-cased "İ" is one cluster
  };
  for (const Case& c : cases) EXPECT_EQ(Git::containsWord(c.text, c.word), c.found) << c.text;
}

TEST_F(GitTree, TitlePathWalksUpToTheRepository) {
  repo("ws/proj");
  file("ws/proj/src/deep/main.rs");
  file("wt/.git", "gitdir: elsewhere\n");  // a worktree: .git is a file
  file("wt/lib/a.py");
  const std::string p = path("ws/proj/src/deep/main.rs");
  const std::vector<Git::MountPoint> mounts;
  struct Case {
    std::string title;
    std::optional<std::string> folder;
  };
  const std::vector<Case> cases = {
      {"main.rs \u2014 " + p, path("ws/proj")},
      {"(\"" + p + "\"),", path("ws/proj")},
      {"[" + p + "]", path("ws/proj")},
      {"edit\u00A0~/ws/proj/src/deep/main.rs", path("ws/proj")},
      {path("ws/proj/src/not-yet-written.rs"), path("ws/proj")},
      {path("wt/lib/a.py"), path("wt")},
      {"relative/ws/proj/src", std::nullopt},
      {"/nonexistent/x " + p, path("ws/proj")},  // the first piece that gives a folder wins
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Git::repoFromTitle(c.title, root_, mounts, *kDisk), c.folder) << c.title;
  }
  // A relative (here empty) home folder lies below the current folder.
  const auto old = fs::current_path();
  fs::current_path(path("ws"));
  EXPECT_EQ(Git::repoFromTitle("~/proj/src/deep/main.rs", std::string(), mounts, *kDisk),
            path("ws/proj"));
  fs::current_path(old);
  // A "~/" path with no home folder ends the search, even before an absolute path.
  EXPECT_EQ(Git::repoFromTitle("~/ws " + p, std::nullopt, mounts, *kDisk), std::nullopt);
}

TEST_F(GitTree, WalkUpStopsAfterFortyFolders) {
  repo("r");
  std::string rel39 = "r";
  for (int i = 1; i <= 39; ++i) rel39 += "/d";
  dir(rel39 + "/d");
  EXPECT_EQ(Git::walkUpToGit(path(rel39), *kDisk), path("r"));            // 39 levels above: found
  EXPECT_EQ(Git::walkUpToGit(path(rel39 + "/d"), *kDisk), std::nullopt);  // 40 levels above
  file(rel39 + "/f.txt");
  EXPECT_EQ(Git::walkUpToGit(path(rel39 + "/f.txt"), *kDisk),
            path("r"));  // a file starts at its folder
  EXPECT_EQ(Git::walkUpToGit(path(rel39 + "/missing.txt"), *kDisk),
            std::nullopt);  // a missing one is a folder
}

TEST_F(GitTree, TitlePathsOnNetworkOrVirtualFileSystemsAreNotProbed) {
  repo("nfs/proj");
  file("nfs/proj/src/main.go");
  repo("local/proj");
  file("local/proj/main.go");
  ASSERT_EQ(::symlink(path("nfs/proj").c_str(), path("local/link").c_str()), 0);
  ASSERT_EQ(::symlink("../nfs/proj", path("local/rel").c_str()), 0);
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 0:40 / " +
      path("nfs") +
      " rw,relatime shared:2 - nfs4 server:/export rw\n"
      "41 22 0:41 / " +
      path("sp\\040ace") + " rw - fuse.sshfs host: rw\n";
  const auto mounts = Git::parseMountInfo(mountinfo);
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[2].path, path("sp ace"));
  EXPECT_EQ(mounts[2].fsType, "fuse.sshfs");

  EXPECT_EQ(Git::repoFromTitle(path("nfs/proj/src/main.go"), root_, mounts, *kDisk), std::nullopt);
  EXPECT_EQ(Git::repoFromTitle(path("local/link/src/main.go"), root_, mounts, *kDisk),
            std::nullopt);
  EXPECT_EQ(Git::repoFromTitle(path("local/rel/src/main.go"), root_, mounts, *kDisk), std::nullopt);
  EXPECT_EQ(Git::repoFromTitle(path("local/../nfs/proj/src/main.go"), root_, mounts, *kDisk),
            std::nullopt);
  EXPECT_EQ(Git::repoFromTitle(path("local/proj/main.go"), root_, mounts, *kDisk),
            path("local/proj"));
  // Without the mount the same folders are found.
  EXPECT_EQ(Git::repoFromTitle(path("local/link/src/main.go"), root_, {}, *kDisk),
            path("local/link"));

  for (const char* p : {"/proc/self/cwd/x", "/sys/kernel", "/dev/shm/x", "/proc"}) {
    EXPECT_TRUE(Git::isRemoteOrVirtual(p, {})) << p;
  }
  EXPECT_FALSE(Git::isRemoteOrVirtual("/devices/x", {}));
  EXPECT_FALSE(Git::isRemoteOrVirtual(path("nfsx/a"), mounts));
  EXPECT_TRUE(Git::isRemoteOrVirtual(path("sp ace/a"), mounts));

  // Through GitContext the mount table comes from the file it is given.
  file("mountinfo", mountinfo);
  GitContext ctx(kDisk, {}, 2, 600000, root_, path("mountinfo"));
  EXPECT_EQ(ctx.resolve(path("nfs/proj/src/main.go"), kNow), std::nullopt);
  EXPECT_EQ(ctx.resolve(path("local/proj/main.go"), kNow), "proj");
}

TEST_F(GitTree, ResolvePrefersTitlePathThenLongestNameThenRecentRepository) {
  const int64_t old = kNow - 3'600'000;
  repo("ws/api", old);
  repo("ws/group/api-server", old);
  repo("ws/ab", old);
  repo("ws/web", old);
  repo("ws/group/deeper/too-deep", kNow);  // depth 3: never found
  repo("ws/.hidden/secret-repo", kNow);    // hidden folders are not searched
  repo("elsewhere/outside", old);
  file("elsewhere/outside/a.rs");
  setTime("elsewhere/outside", old);
  GitContext ctx(kDisk, {path("ws")}, 2, 600000, root_, "/nonexistent-mountinfo");

  struct Case {
    std::optional<std::string> title;
    std::optional<std::string> repo;
  };
  const std::vector<Case> cases = {
      {"api-server and api notes", "api-server"},
      {"API: handler.ts", "api"},
      {"webpack config", std::nullopt},
      {"web: index.ts", "web"},
      {"ab", std::nullopt},  // names of 2 bytes are never matched
      {"too-deep", std::nullopt},
      {"secret-repo", std::nullopt},
      {path("elsewhere/outside/a.rs"), "outside"},  // outside the roots, found by path
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ctx.resolve(c.title, kNow), c.repo) << c.title.value_or("(none)");
  }

  // Recency decides when no name matches: exactly ten minutes still counts.
  setTime("ws/ab/.git/index", kNow - 600000);
  EXPECT_EQ(ctx.resolve("notes", kNow), "ab");
  EXPECT_EQ(ctx.resolve(std::nullopt, kNow), "ab");
  EXPECT_EQ(ctx.resolve(std::nullopt, kNow + 1), std::nullopt);
  setTime("ws/web/.git/HEAD", kNow + 5000);  // a time in the future counts, and is latest
  EXPECT_EQ(ctx.resolve(std::nullopt, kNow), "web");
}

TEST_F(GitTree, ScanFollowsRootOrderAndBreaksTiesByLaterEntry) {
  repo("r1/one", kNow - 1000);
  repo("r2/two", kNow - 1000);
  repo("r3", kNow - 1000);  // a root may itself be a repository
  GitContext ctx(kDisk, {path("r1"), path("r2"), path("r3")}, 2, 600000, root_);
  const auto entries = ctx.scan();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (Git::RepoEntry{"one", kNow - 1000}));
  EXPECT_EQ(entries[2].name, "r3");
  EXPECT_EQ(ctx.resolve(std::nullopt, kNow), "r3");

  // The recency of a repository is the latest of its git files and its folder.
  file("r1/one/.git/logs/HEAD");
  setTime("r1/one/.git/logs/HEAD", kNow - 10);
  EXPECT_EQ(Git::repoRecencyMs(path("r1/one"), *kDisk), kNow - 10);
  EXPECT_EQ(Git::repoRecencyMs(path("missing"), *kDisk), 0);
  setTime("r1/one/.git/logs/HEAD", -1500);
  setTime("r1/one/.git/HEAD", -1500);
  setTime("r1/one/.git/index", -1500);
  setTime("r1/one", -1500);
  EXPECT_EQ(Git::repoRecencyMs(path("r1/one"), *kDisk), -1500);
}

TEST_F(GitTree, ScanStopsAtTwoThousandRepositories) {
  for (int i = 0; i < 2005; ++i)
    fs::create_directories(path("many/r" + std::to_string(i) + "/.git"));
  repo("later/extra");
  GitContext ctx(kDisk, {path("many"), path("later")}, 2, 600000, std::nullopt);
  EXPECT_EQ(ctx.scan().size(), 2000u);
}

TEST(GitContext, FromEnvUsesTheEnvironmentRoots) {
  const std::string tmp = std::filesystem::temp_directory_path().string();
  EnvVar h("HOME", "/nonexistent-home"), r("TAVRO_WORKSPACE_ROOTS", tmp + ", /nonexistent");
  const GitContext ctx = GitContext::fromEnv(kProcessEnv, kDisk);
  EXPECT_EQ(ctx.roots(), (std::vector<std::string>{tmp}));
  EXPECT_EQ(ctx.maxDepth(), 2);
  EXPECT_EQ(ctx.recentWindowMs(), 600000);
}
