// Where the data folder is: the XDG base directory rules over the environment's values.
#include "core/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/AppCore.h"
#include "support/FakePlatform.h"
#include "support/TempDir.h"

using namespace tavro;
using namespace tavro::test;

TEST(DataFolder, PathFollowsXdgDataHomeElseTheHomeFolder) {
  struct Case {
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::string path;
  };
  const std::string inHome = "/home/ada/.local/share/app.tavro.desktop";
  const std::vector<Case> cases = {
      {"/data/ada", "/home/ada", "/data/ada/app.tavro.desktop"},
      {"/data/ada/", "/home/ada", "/data/ada/app.tavro.desktop"},
      {"/data/ada//", std::nullopt, "/data/ada/app.tavro.desktop"},
      {std::nullopt, "/home/ada", inHome},
      {"", "/home/ada", inHome},
      // The base directory rules ignore a relative XDG_DATA_HOME.
      {"data", "/home/ada", inHome},
      {"~/data", "/home/ada", inHome},
      // Nothing usable: no folder at all rather than one at the root or the working folder.
      {"data", std::nullopt, ""},
      {std::nullopt, "", ""},
      {"", "", ""},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataFolder::pathFor(c.xdg, c.home), c.path)
        << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
  }
}

// The app's own look-up creates the folder it names, for the owner alone, and none where a
// relative XDG_DATA_HOME would put it.
TEST(DataFolder, TheDefaultFolderIsMadeInTheHomeForItsOwnerAlone) {
  TempDir home;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(home.path());
  const std::string path = AppCore::defaultDataDir(
      MapEnvironment({{"HOME", home.path()}, {"XDG_DATA_HOME", "relative"}}));
  std::filesystem::current_path(cwd);
  EXPECT_EQ(path, home.path() + "/.local/share/app.tavro.desktop");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_FALSE(std::filesystem::exists(home.file("relative")));
}
