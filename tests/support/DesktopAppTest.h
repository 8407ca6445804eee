#pragma once

// A fixture for tests that drive the real app on the test environment's desktop: a display
// connection of the test's own and the accessibility bus switched on for the app to join.

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/Accessibility.h"
#include "support/RunningApp.h"

namespace tavro::test {

class DesktopAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the test environment";
    // Windows the test looks at may go away under it; that is no failure of the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(RunningApp::setDesktopAccessibility(true));
  }
  void TearDown() override {
    RunningApp::setDesktopAccessibility(false);
    if (dpy != nullptr) XCloseDisplay(dpy);
  }

  Display* dpy = nullptr;
  RunningApp app;
  Accessibility a11y;
};

}  // namespace tavro::test
