#include "permissions/DesktopPermissions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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
