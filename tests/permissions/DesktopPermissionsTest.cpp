#include "permissions/DesktopPermissions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/TempDir.h"
#include "support/XServer.h"

using namespace tavro;

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

bool needsTestEnv() { return std::getenv("DISPLAY") && std::getenv("DBUS_SESSION_BUS_ADDRESS"); }

}  // namespace

TEST(DesktopPermissions, AskingSwitchesTheAccessibilityBusOn) {
  if (!needsTestEnv()) GTEST_SKIP() << "needs the test environment's accessibility bus";
  ASSERT_EQ(testsupport::runProgram({"gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                                     "--object-path", "/org/a11y/bus", "--method",
                                     "org.freedesktop.DBus.Properties.Set", "org.a11y.Status",
                                     "IsEnabled", "<false>"}),
            0);
  EXPECT_FALSE(DesktopPermissions().status().accessibility);
  EXPECT_FALSE(DesktopPermissions::accessibilityTrusted());
  EXPECT_TRUE(DesktopPermissions().promptAccessibility());
  EXPECT_TRUE(DesktopPermissions().status().accessibility);
  EXPECT_TRUE(DesktopPermissions().promptAccessibility());
}

TEST(DesktopPermissions, ScreenRecordingOnlyOnAReadableX11Session) {
  if (!needsTestEnv()) GTEST_SKIP() << "needs the test environment's X server";
  ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
  {
    ScopedEnv x11("XDG_SESSION_TYPE", "x11");
    EXPECT_TRUE(DesktopPermissions::screenRecordingOK());
    EXPECT_TRUE(DesktopPermissions().requestScreenRecording());
    EXPECT_TRUE(DesktopPermissions().status().screenRecording);
  }
  {
    ScopedEnv wayland("XDG_SESSION_TYPE", "wayland");
    EXPECT_FALSE(DesktopPermissions::screenRecordingOK());
    EXPECT_FALSE(DesktopPermissions().status().allGranted());
  }
  {
    // A compositor started from a console: the X server beside it sees only its own clients.
    ScopedEnv tty("XDG_SESSION_TYPE", "tty");
    ScopedEnv waylandToo("WAYLAND_DISPLAY", "wayland-1");
    EXPECT_FALSE(DesktopPermissions::screenRecordingOK());
    EXPECT_FALSE(DesktopPermissions().status().screenRecording);
  }
  {
    ScopedEnv noDisplay("DISPLAY", nullptr);
    ScopedEnv waylandOnly("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_FALSE(DesktopPermissions::screenRecordingOK());
  }
  {
    ScopedEnv gone("DISPLAY", ":9997");
    EXPECT_FALSE(DesktopPermissions::screenRecordingOK());
  }
}

TEST(DesktopPermissions, NoSessionBusMeansNoAccessibility) {
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavro-bus");
  EXPECT_FALSE(DesktopPermissions::accessibilityTrusted());
}

TEST(DesktopPermissions, SettingsOpenWithTheirPanelAndAreNotLeftToReap) {
  test::TempDir bin;
  const std::string seen = bin.file("seen");
  {
    std::ofstream script(bin.file("gnome-control-center"));
    script << "#!/bin/sh\necho \"$@\" > '" << seen << ".part' && mv '" << seen << ".part' '" << seen
           << "'\n";
  }
  ::chmod(bin.file("gnome-control-center").c_str(), 0700);
  ScopedEnv path("PATH", (bin.path() + ":/usr/bin:/bin").c_str());

  DesktopPermissions().openAccessibilitySettings();
  // The program is not a child of ours: there is nothing to wait for, now or later.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  for (int i = 0; i < 100 && !std::filesystem::exists(seen); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::ifstream in(seen);
  std::string args;
  std::getline(in, args);
  EXPECT_EQ(args, "universal-access");
}
