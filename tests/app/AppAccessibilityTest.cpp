// The real app as a screen reader meets it: pages announce their titles, controls answer a
// press over the accessibility bus and say when they cannot be used, and the main menu
// opens the tray panel with the keyboard focus in it.
#include <gtest/gtest.h>
// Accessibility (glib) first, before headers whose macros could meet it.
#include "support/Accessibility.h"
// Xlib after gtest and glib: its macros (None, Bool) break their headers.
#include "support/RunningApp.h"

#include <csignal>
#include <string>

namespace {

using namespace std::chrono_literals;
using tavro::test::Accessibility;
using tavro::test::RunningApp;
using tavro::test::waitUntil;

class AppAccessibility : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the test environment";
    // The user granted desktop accessibility: the window opens on its pages, not onboarding.
    ASSERT_TRUE(RunningApp::setDesktopAccessibility(true));
  }
  void TearDown() override { RunningApp::setDesktopAccessibility(false); }

  bool press(const std::string& role, const std::string& name) {
    Accessibility::Node node;
    return a11y.waitFor(role, name, &node, 20s) && Accessibility::press(node);
  }

  RunningApp app;
  Accessibility a11y;
};

}  // namespace

TEST_F(AppAccessibility, PagesControlsAndTheTrayPanelAnswerAScreenReader) {
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(a11y.attach(app.pid(), 30s)) << "the app never showed on the accessibility bus";

  // A sidebar entry pressed over the bus opens its page, whose title is read as a heading.
  ASSERT_TRUE(a11y.waitFor("heading", "Today", nullptr, 30s));
  ASSERT_TRUE(press("list item", "Overview"));
  EXPECT_TRUE(a11y.waitFor("heading", "Overview", nullptr, 20s)) << "the page did not change";

  // The main menu: an item that cannot be used says so, the others can be.
  ASSERT_TRUE(press("push button", "Main menu"));
  Accessibility::Node updates;
  Accessibility::Node settings;
  ASSERT_TRUE(a11y.waitFor("menu item", "Check for Updates…", &updates, 20s));
  EXPECT_FALSE(Accessibility::enabled(updates));
  ASSERT_TRUE(a11y.waitFor("menu item", "Settings…", &settings, 20s));
  EXPECT_TRUE(Accessibility::enabled(settings));

  // Its tray panel item opens the panel, which takes the keyboard.
  Accessibility::Node panelItem;
  ASSERT_TRUE(a11y.waitFor("menu item", "Open Tray Panel", &panelItem, 20s));
  const int mainWindow = Accessibility::windowOf(panelItem);
  ASSERT_TRUE(Accessibility::press(panelItem));
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto nodes = a11y.findAll([&](const Accessibility::Node& n) {
          return Accessibility::focused(n) && Accessibility::windowOf(n) != mainWindow;
        });
        return !nodes.empty();
      },
      20s, 250ms))
      << "no control of the panel holds the focus";
  EXPECT_TRUE(a11y.waitFor("heading", "Personalization", nullptr, 20s));

  kill(app.pid(), SIGTERM);
  EXPECT_TRUE(app.quitCleanly(15s));
}
