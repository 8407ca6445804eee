#include "perception/DesktopEntries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tavro;
namespace fs = std::filesystem;

namespace {

class DesktopEntriesTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tavro-desktop-" + std::to_string(getpid()));
    write("user/tavro-files.desktop",
          "[Desktop Entry]\nType=Application\nName=Files\nName[de]=Dateien\n"
          "Name[de_CH]=Dateien (CH)\nStartupWMClass=Org.gnome.Nautilus\n");
    write("user/mine.desktop", "[Desktop Entry]\nType=Application\nName=Mine\n");
    write("system/mine.desktop", "[Desktop Entry]\nType=Application\nName=System copy\n");
    write("system/org.example.Writer.desktop", "[Desktop Entry]\nType=Application\nName=Writer\n");
    write("system/google-chrome.desktop",
          "[Desktop Entry]\nType=Application\nName=Google Chrome\n[Desktop Action new]\n"
          "Name=New Window\n");
    write("system/ghost.desktop",
          "[Desktop Entry]\nType=Application\nName=Ghost\nHidden=true\nStartupWMClass=Ghost\n");
    write("system/link.desktop", "[Desktop Entry]\nType=Link\nName=A link\nStartupWMClass=Link\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << text;
  }
  [[nodiscard]] DesktopEntries entries() const {
    return DesktopEntries({(root_ / "user").string(), (root_ / "system").string()});
  }

  fs::path root_;
};

}  // namespace

TEST_F(DesktopEntriesTest, NamesWindowClasses) {
  const char* old = std::getenv("LC_ALL");
  setenv("LC_ALL", "C", 1);
  DesktopEntries e = entries();
  struct Case {
    const char* resName;
    const char* resClass;
    std::optional<std::string> name;
  };
  for (const Case& c :
       {Case{"nautilus", "org.gnome.Nautilus", "Files"}, Case{"mine", "Mine", "Mine"},
        Case{"writer", "Writer", "Writer"}, Case{"google-chrome", "Google-chrome", "Google Chrome"},
        Case{"ghost", "Ghost", std::nullopt}, Case{"link", "Link", std::nullopt},
        Case{"xterm", "XTerm", std::nullopt}}) {
    EXPECT_EQ(e.nameFor(c.resName, c.resClass), c.name) << c.resClass;
  }
  if (old) {
    setenv("LC_ALL", old, 1);
  } else {
    unsetenv("LC_ALL");
  }
}

TEST_F(DesktopEntriesTest, UsesTheUsersLanguage) {
  const char* old = std::getenv("LC_ALL");
  for (const auto& [locale, expected] :
       {std::pair{"de_DE.UTF-8", "Dateien"}, std::pair{"de_CH.UTF-8@euro", "Dateien (CH)"},
        std::pair{"fr_FR.UTF-8", "Files"}, std::pair{"C", "Files"}}) {
    setenv("LC_ALL", locale, 1);
    DesktopEntries e = entries();
    EXPECT_EQ(e.nameFor("nautilus", "org.gnome.Nautilus"), expected) << locale;
  }
  if (old) {
    setenv("LC_ALL", old, 1);
  } else {
    unsetenv("LC_ALL");
  }
}
