// The tray icon's tooltip says whether recording is on, also while it is on screen: one
// who rests the pointer on the icon and starts or stops recording with the keyboard reads
// the new state, not the one the tip was opened with.
#include <gtest/gtest.h>

#include "support/DesktopAppTest.h"
// Xlib after gtest and glib: its macros (None, Bool) break their headers.
#include "support/RunningApp.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace {

using namespace std::chrono_literals;
using tavro::test::Accessibility;
using tavro::test::waitUntil;

class AppTrayTooltip : public tavro::test::DesktopAppTest {
 protected:
  // The text of the tooltip on screen; none while there is none.
  std::optional<std::string> tip() {
    const auto tips =
        a11y.findAll([](const Accessibility::Node& n) { return n.role == "tool tip"; });
    if (tips.empty()) return std::nullopt;
    return tips.front().name;
  }

  // Whether the tooltip on screen reads `text` within the limit.
  bool tipReads(const std::string& text, std::chrono::milliseconds limit) {
    return waitUntil([&] { return tip() == text; }, limit, 100ms);
  }
};

}  // namespace

TEST_F(AppTrayTooltip, ATooltipOnScreenFollowsRecordingStartedAndStopped) {
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(a11y.attach(app.pid(), 30s)) << "the app never showed on the accessibility bus";
  std::optional<std::pair<int, int>> icon;
  ASSERT_TRUE(waitUntil(
      [&] { return (icon = tavro::test::trayIconCentre(dpy, app.pid())).has_value(); }, 30s))
      << "no tray icon";

  // A click on the main window's button gives it the keyboard; the pointer then rests on
  // the icon until its tooltip shows.
  const auto record = a11y.centreOf("push button", "Start recording");
  ASSERT_TRUE(record && tavro::test::clickAt(record->first, record->second));
  Accessibility::Node stop;
  ASSERT_TRUE(a11y.waitFor("push button", "Stop recording", &stop, 20s))
      << "recording did not start";
  ASSERT_EQ(
      tavro::testsupport::runProgram({"xdotool", "mousemove", "--sync", std::to_string(icon->first),
                                      std::to_string(icon->second)}),
      0);
  ASSERT_TRUE(tipReads("Tavro: recording", 10s))
      << "the tooltip read " << tip().value_or("nothing");

  tavro::testsupport::runProgram({"xdotool", "key", "space"});
  ASSERT_TRUE(a11y.waitFor("push button", "Start recording", nullptr, 10s))
      << "recording did not stop";
  EXPECT_TRUE(tipReads("Tavro", 3s)) << "the tooltip read " << tip().value_or("nothing");

  tavro::testsupport::runProgram({"xdotool", "key", "space"});
  ASSERT_TRUE(a11y.waitFor("push button", "Stop recording", nullptr, 10s))
      << "recording did not start again";
  EXPECT_TRUE(tipReads("Tavro: recording", 3s)) << "the tooltip read " << tip().value_or("nothing");

  kill(app.pid(), SIGTERM);
  EXPECT_TRUE(app.quitCleanly(15s));
}
