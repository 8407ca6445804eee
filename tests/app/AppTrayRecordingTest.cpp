// A day recorded the way a user records it: from the tray icon's panel, watched on the
// main window's Record page, stopped from the panel again, and attributed afterwards.
#include <gtest/gtest.h>

#include "support/DesktopAppTest.h"
// Xlib after gtest and glib: its macros (None, Bool) break their headers.
#include "support/RunningApp.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>

namespace {

using namespace std::chrono_literals;
using tavro::test::Accessibility;
using tavro::test::waitUntil;

class AppTray : public tavro::test::DesktopAppTest {
 protected:
  // Opens the tray panel with a click on the tray icon; the window index of the panel.
  int openPanel() {
    int panel = -1;
    waitUntil(
        [&] {
          const auto icon = tavro::test::trayIconCentre(dpy, app.pid());
          if (!icon) return false;
          tavro::test::clickAt(icon->first, icon->second);
          Accessibility::Node open;
          if (!a11y.waitFor("push button", "Open Tavro", &open, 5s)) return false;
          panel = Accessibility::windowOf(open);
          return true;
        },
        40s, 500ms);
    return panel;
  }

  bool closePanel() {
    tavro::testsupport::runProgram({"xdotool", "key", "Escape"});
    return waitUntil(
        [&] {
          return a11y.findAll([](const Accessibility::Node& n) { return n.name == "Open Tavro"; })
              .empty();
        },
        10s);
  }

  // Clicks the button named `name` in the window at `window` (the panel or the main one)
  // where it is on screen, as the user does: the accessibility press action does not
  // reach Qt Quick Controls' buttons.
  bool pressIn(int window, const std::string& name) { return clickIn(window, "push button", name); }

  // Clicks the first control of this role and name in the window at `window`.
  bool clickIn(int window, const std::string& role, const std::string& name) {
    std::optional<std::pair<int, int>> at;
    waitUntil(
        [&] {
          for (const auto& node : a11y.findAll([&](const Accessibility::Node& n) {
                 return n.role == role && n.name == name;
               })) {
            if (Accessibility::windowOf(node) == window) {
              at = Accessibility::centre(node);
              return at.has_value();
            }
          }
          return false;
        },
        20s, 200ms);
    return at && tavro::test::clickAt(at->first, at->second);
  }

  // Clicks the first control of this role and name in any of the app's windows.
  bool clickAnywhere(const std::string& role, const std::string& name) {
    return waitUntil(
        [&] {
          const auto at = a11y.centreOf(role, name);
          return at && tavro::test::clickAt(at->first, at->second);
        },
        20s, 200ms);
  }

  // A node whose name matches, anywhere in the app.
  bool shows(const std::regex& name, std::chrono::milliseconds limit, std::string* seen = nullptr) {
    return waitUntil(
        [&] {
          const auto nodes = a11y.findAll(
              [&](const Accessibility::Node& n) { return std::regex_search(n.name, name); });
          if (!nodes.empty() && seen != nullptr) *seen = nodes.front().name;
          return !nodes.empty();
        },
        limit, 250ms);
  }
};

}  // namespace

TEST_F(AppTray, RecordsFromTheTrayPanelShowsTheDayAndAttributesItAfterStop) {
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(a11y.attach(app.pid(), 30s)) << "the app never showed on the accessibility bus";
  Accessibility::Node record;
  ASSERT_TRUE(a11y.waitFor("push button", "Start recording", &record, 30s));
  const int mainWindow = Accessibility::windowOf(record);

  const int panel = openPanel();
  ASSERT_GE(panel, 0) << "the tray icon opened no panel";
  ASSERT_NE(panel, mainWindow);
  ASSERT_TRUE(pressIn(panel, "Start recording"));
  Accessibility::Node stop;
  ASSERT_TRUE(a11y.waitFor("push button", "Stop recording", &stop, 20s))
      << "recording did not start";

  // Escape closes the panel, and the desktop is the user's again.
  ASSERT_TRUE(closePanel());

  // Two other programs' windows, taking turns in front, so there is a day to show.
  const Window report = app.openWindow(dpy, "Quarterly report.odt - LibreOffice Writer",
                                       "Revenue grew in the third quarter.", 100);
  const Window code = app.openWindow(dpy, "main.cpp - tavro - Visual Studio Code",
                                     "int main() { return run(); }", 500);
  ASSERT_NE(report, 0u);
  ASSERT_NE(code, 0u);
  bool front = false;
  ASSERT_TRUE(waitUntil(
      [&] {
        front = !front;
        tavro::testsupport::runProgram(
            {"xdotool", "windowactivate", std::to_string(front ? report : code)});
        return app.count("SELECT COUNT(*) FROM screenshot WHERE estimated_at IS NOT NULL") >= 3;
      },
      120s, 6s))
      << "fewer than three frames were read";

  // With the other windows closed, the main window counts the captures and lists the
  // recorded windows in its segments. A segment is titled by the window it spent longest
  // on, which can be Tavro's own: it was in front when recording started and is again now.
  // The others are then named on the segment's second line, which is part of its row.
  app.closeWindows();
  std::string captures;
  EXPECT_TRUE(shows(std::regex("^[1-9][0-9]* cap$"), 30s, &captures))
      << "no capture count on the main window";
  std::string segment;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& node : a11y.findAll([](const Accessibility::Node& n) {
               return (n.role == "push button" || n.role == "label") &&
                      (n.name.find("Quarterly report") != std::string::npos ||
                       n.name.find("main.cpp") != std::string::npos);
             })) {
          if (Accessibility::windowOf(node) == mainWindow) {
            segment = node.name;
            const auto at = Accessibility::centre(node);
            return at && tavro::test::clickAt(at->first, at->second);
          }
        }
        return false;
      },
      90s, 500ms))
      << "no segment of the recorded windows on the Record page";
  EXPECT_TRUE(shows(std::regex("^Captured evidence$"), 30s))
      << "the evidence of segment '" << segment << "' did not load";

  // Stopped from the panel, the day is attributed without anything else to do.
  const int panelAgain = openPanel();
  ASSERT_GE(panelAgain, 0) << "the tray icon opened no panel the second time";
  ASSERT_TRUE(pressIn(panelAgain, "Stop recording"));
  EXPECT_TRUE(
      waitUntil([&] { return app.count("SELECT COUNT(*) FROM work_block") > 0; }, 90s, 500ms))
      << "no work blocks after the stop";
  Accessibility::Node idle;
  EXPECT_TRUE(a11y.waitFor("push button", "Start recording", &idle, 10s));

  kill(app.pid(), SIGTERM);
  EXPECT_TRUE(app.quitCleanly(15s));
  EXPECT_EQ(app.stderrText().find("qrc:/"), std::string::npos) << "QML warnings:\n"
                                                               << app.stderrText();
}

TEST_F(AppTray, AQuestionAnsweredInThePanelBecomesARule) {
  const int64_t now = tavro::test::epochMs();
  if (tavro::test::nearLocalMidnight(now, 20)) GTEST_SKIP() << "too close to midnight";

  ASSERT_TRUE(app.start());
  ASSERT_TRUE(a11y.attach(app.pid(), 30s)) << "the app never showed on the accessibility bus";
  ASSERT_TRUE(a11y.waitFor("list item", "Overview", nullptr, 30s));

  // A quarter of an hour earlier today in an app no rule knows.
  app.addEstimatedFrames(now, 15,
                         R"(app="Inkscape" window="poster.svg - Inkscape" repo="" idle="0s")",
                         "poster.svg - Inkscape");

  // The Record page reads the day anew each time it appears, and the reading files the
  // question.
  ASSERT_TRUE(clickAnywhere("list item", "Overview"));
  ASSERT_TRUE(clickAnywhere("list item", "Record"));
  ASSERT_TRUE(waitUntil(
      [&] {
        return app.count(
                   "SELECT COUNT(*) FROM activity_suggestion WHERE subject='inkscape' "
                   "AND kind='app' AND status='pending'") == 1;
      },
      60s))
      << "no question about the app";

  // The panel asks; the user picks the second category offered from the list and answers.
  const int panel = openPanel();
  ASSERT_GE(panel, 0) << "the tray icon opened no panel";
  const std::regex question("^inkscape\\. What do you use this for\\?$");
  EXPECT_TRUE(shows(question, 10s)) << "the panel does not ask about the app";
  ASSERT_TRUE(clickIn(panel, "combo box", "Category"));
  tavro::testsupport::runProgram({"xdotool", "key", "--delay", "200", "Down", "Return"});
  ASSERT_TRUE(pressIn(panel, "Answer"));
  EXPECT_TRUE(waitUntil(
      [&] {
        return app.rows(
                   "SELECT category, billable, source FROM activity_rule "
                   "WHERE match_value='inkscape'") == std::vector<std::string>{"Internal|0|user"};
      },
      20s))
      << "the answer left no rule: "
      << ::testing::PrintToString(
             app.rows("SELECT match_value, category, billable FROM activity_rule "
                      "WHERE source='user'"));
  EXPECT_EQ(app.rows("SELECT status FROM activity_suggestion WHERE subject='inkscape'"),
            std::vector<std::string>{"answered"});

  // The card leaves the panel, which says it has nothing to ask.
  EXPECT_TRUE(shows(std::regex("^Tavro will ask here when it notices"), 10s))
      << "the panel does not say it has nothing to ask";
  EXPECT_FALSE(shows(question, 0ms)) << "the answered question stayed in the panel";
  EXPECT_TRUE(closePanel());

  kill(app.pid(), SIGTERM);
  EXPECT_TRUE(app.quitCleanly(15s));
  EXPECT_EQ(app.stderrText().find("qrc:/"), std::string::npos) << "QML warnings:\n"
                                                               << app.stderrText();
}
