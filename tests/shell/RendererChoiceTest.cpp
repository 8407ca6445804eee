/*
 * Checks when the renderer choice prefers software rendering: when there is no direct rendering or
 * software OpenGL is asked for, unless the user picked a Qt Quick backend or graphics API; it also
 * checks that the X11 test display reports no direct rendering.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "app/RendererChoice.h"
#include "support/GuiApp.h"

namespace {

TEST(RendererChoice, SoftwareWhereOpenGlWouldBeRasterizedOnTheCpu) {
  using tavro::RendererChoice::preferSoftware;
  // Each row gives the three setting strings, whether the display renders directly, and the
  // expected answer.
  const struct {
    const char* what;
    const char* quick;
    const char* rhi;
    const char* alwaysSoftware;
    bool direct;
    bool software;
  } cases[] = {
      {"a graphics driver", "", "", "", true, false},
      {"no direct rendering (a virtual or remote display)", "", "", "", false, true},
      {"software OpenGL asked for", "", "", "1", true, true},
      {"software OpenGL turned off again", "", "", "0", true, false},
      {"the user chose a Qt Quick backend", "opengl", "", "", false, false},
      {"the user chose a graphics API", "", "opengl", "1", false, false},
  };
  for (const auto& c : cases) {
    // The row's description is streamed into the failure message so a failing case can be told
    // apart.
    EXPECT_EQ(preferSoftware(c.quick, c.rhi, c.alwaysSoftware, c.direct), c.software) << c.what;
  }
}

TEST(RendererChoice, TheTestDisplayOffersNoDirectRendering) {
  tavro::test::ensureGuiApplication();
  // Direct rendering is an X11 question, so other platforms skip the test.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    GTEST_SKIP() << "needs an X11 display (run under scripts/with-test-env)";
  }
  // Xvfb draws in memory: OpenGL there is Mesa's software rasterizer.
  EXPECT_FALSE(tavro::RendererChoice::displayHasDirectRendering());
}

}  // namespace
