#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>
#include <string>

#include "app/CoverWatch.h"
#include "app/WindowActivation.h"
#include "support/GuiApp.h"
#include "views/WindowPresence.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace {

using tavro::WindowPresence;
using tavro::WindowPresenceAttached;

class Presence : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tavro::test::ensureGuiApplication(); }

  static bool becomes(WindowPresenceAttached* presence, bool wanted) {
    return QTest::qWaitFor([&] { return presence->onScreen() == wanted; }, 10000);
  }
};

TEST_F(Presence, AnItemIsOnScreenWhileItsWindowCanBeSeen) {
  QQuickWindow window;
  window.resize(300, 200);
  auto* item = new QQuickItem(window.contentItem());
  // As QML makes it for `WindowPresence.onScreen` in the item.
  WindowPresenceAttached* presence = WindowPresence::qmlAttachedProperties(item);
  EXPECT_FALSE(presence->onScreen()) << "a window not yet shown";

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(becomes(presence, true));

  WindowPresence::setCovered(&window, true);
  EXPECT_FALSE(presence->onScreen()) << "covered by other windows";
  WindowPresence::setCovered(&window, false);
  EXPECT_TRUE(presence->onScreen());

  window.hide();
  EXPECT_TRUE(becomes(presence, false)) << "hidden";

  // An item moved into another window follows that one.
  QQuickWindow other;
  other.resize(300, 200);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  item->setParentItem(other.contentItem());
  EXPECT_TRUE(becomes(presence, true));
}

// A window of another program, as the window manager shows the front one.
class OtherWindow {
 public:
  OtherWindow() : dpy_(XOpenDisplay(nullptr)) {
    if (dpy_ == nullptr) return;
    const int screen = DefaultScreen(dpy_);
    window_ = XCreateSimpleWindow(
        dpy_, DefaultRootWindow(dpy_), 0, 0, static_cast<unsigned>(DisplayWidth(dpy_, screen)),
        static_cast<unsigned>(DisplayHeight(dpy_, screen)), 0, 0, WhitePixel(dpy_, screen));
    XMapRaised(dpy_, window_);
    XSync(dpy_, False);
  }
  ~OtherWindow() {
    if (dpy_ == nullptr) return;
    XDestroyWindow(dpy_, window_);
    XCloseDisplay(dpy_);
  }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;

 private:
  Display* dpy_;
  Window window_ = 0;
};

// Minimizes a window as a pager asks the window manager to (ICCCM WM_CHANGE_STATE).
void minimizeFromOutside(QWindow& window) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  XIconifyWindow(dpy, static_cast<Window>(window.winId()), DefaultScreen(dpy));
  XSync(dpy, False);
  XCloseDisplay(dpy);
}

TEST_F(Presence, TheDesktopSaysWhenAWindowCannotBeSeen) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    GTEST_SKIP() << "needs an X11 desktop (run under scripts/with-test-env)";
  }
  tavro::CoverWatch watch;
  QQuickWindow window;
  window.resize(400, 300);
  watch.watch(&window);
  window.show();
  window.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  WindowPresenceAttached* presence = WindowPresence::forWindow(&window);
  ASSERT_TRUE(becomes(presence, true));

  // Qt takes a window behind another for exposed; only the X server knows better.
  {
    const OtherWindow cover;
    EXPECT_TRUE(becomes(presence, false)) << "wholly covered by another program's window";
    EXPECT_TRUE(window.isExposed());
  }
  EXPECT_TRUE(becomes(presence, true)) << "uncovered";

  // A window manager may hide the frame around a minimized window and leave the window
  // itself mapped; Qt then still takes it for exposed.
  minimizeFromOutside(window);
  EXPECT_TRUE(becomes(presence, false)) << "minimized by the window manager";
  tavro::WindowActivation::bringForward(&window);
  EXPECT_TRUE(becomes(presence, true)) << "brought back";
}

}  // namespace
