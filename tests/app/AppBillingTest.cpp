// A client and a project made on the Clients & Projects page claim the day's recorded work
// once the Context page re-attributes today, and the project's hours show where it was made.
#include <gtest/gtest.h>

#include "support/Accessibility.h"
// Xlib after gtest and glib: its macros (None, Bool) break their headers.
#include "support/RunningApp.h"

#include <chrono>
#include <optional>
#include <regex>
#include <string>

namespace {

using namespace std::chrono_literals;
using tavro::test::Accessibility;
using tavro::test::RunningApp;
using tavro::test::waitUntil;

class AppBilling : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the test environment";
    // The user granted desktop accessibility: the window opens on its pages, not onboarding.
    ASSERT_TRUE(RunningApp::setDesktopAccessibility(true));
  }
  void TearDown() override { RunningApp::setDesktopAccessibility(false); }

  // Presses the control over the accessibility bus, as a screen reader does.
  bool press(const std::string& role, const std::string& name) {
    Accessibility::Node node;
    return a11y.waitFor(role, name, &node, 20s) && Accessibility::press(node);
  }

  // Clicks the control where it is on screen, as the user does.
  bool click(const std::string& role, const std::string& name) {
    return waitUntil(
        [&] {
          const auto at = a11y.centreOf(role, name);
          return at && tavro::test::clickAt(at->first, at->second);
        },
        20s, 200ms);
  }

  // Clicks into the field, empties it and types `text`.
  bool type(const std::string& name, const std::string& text) {
    return click("text", name) &&
           tavro::testsupport::runProgram({"xdotool", "key", "ctrl+a", "BackSpace"}) == 0 &&
           tavro::testsupport::runProgram({"xdotool", "type", "--delay", "15", text}) == 0;
  }

  // The name of the first showing node whose name matches, within the limit.
  std::optional<std::string> shown(const std::regex& pattern, std::chrono::milliseconds limit) {
    std::optional<std::string> seen;
    waitUntil(
        [&] {
          const auto nodes = a11y.findAll(
              [&](const Accessibility::Node& n) { return std::regex_search(n.name, pattern); });
          if (!nodes.empty()) seen = nodes.front().name;
          return seen.has_value();
        },
        limit, 250ms);
    return seen;
  }

  RunningApp app;
  Accessibility a11y;
};

}  // namespace

TEST_F(AppBilling, AProjectMadeOnThePageClaimsTheDayOnceTodayIsReattributed) {
  const int64_t now = tavro::test::epochMs();
  if (tavro::test::nearLocalMidnight(now, 25)) GTEST_SKIP() << "too close to midnight";

  ASSERT_TRUE(app.start());
  ASSERT_TRUE(a11y.attach(app.pid(), 30s)) << "the app never showed on the accessibility bus";
  ASSERT_TRUE(a11y.waitFor("list item", "Clients & Projects", nullptr, 30s));

  // Twenty minutes of work in the billing repository, recorded earlier today.
  app.addEstimatedFrames(
      now, 20,
      R"(app="Code" window="invoice_export.py - acme-billing - Visual Studio Code" )"
      R"(repo="acme-billing" idle="0s")",
      "invoice_export.py");

  // A client with its rate, then its project with a keyword the day's windows carry.
  ASSERT_TRUE(press("list item", "Clients & Projects"));
  ASSERT_TRUE(press("push button", "Add client"));
  ASSERT_TRUE(type("Name", "Acme"));
  ASSERT_TRUE(type("Default rate", "150"));
  ASSERT_TRUE(press("push button", "Save"));
  ASSERT_TRUE(waitUntil([&] { return app.count("SELECT COUNT(*) FROM client") == 1; }, 20s))
      << "the client was not stored";
  ASSERT_TRUE(press("push button", "Add project"));
  ASSERT_TRUE(type("Name", "Acme Billing"));
  ASSERT_TRUE(type("Keywords", "acme-billing"));
  ASSERT_TRUE(press("push button", "Save"));
  ASSERT_TRUE(waitUntil([&] { return app.count("SELECT COUNT(*) FROM project") == 1; }, 20s))
      << "the project was not stored";
  EXPECT_TRUE(shown(std::regex("^Acme Billing: 0h$"), 20s)) << "the new project shows no hours";

  // Today re-attributed from the Context page: the blocks name the project.
  ASSERT_TRUE(press("list item", "Context"));
  ASSERT_TRUE(press("push button", "Re-attribute today"));
  const auto result = shown(std::regex("^[1-9][0-9]* blocks? updated$"), 120s);
  ASSERT_TRUE(result) << "no blocks were updated: "
                      << shown(std::regex("block|attribut"), 0ms).value_or("no result") << "; "
                      << ::testing::PrintToString(
                             app.rows("SELECT project_id, category, summary FROM work_block"));
  EXPECT_GT(app.count("SELECT COUNT(*) FROM work_block b JOIN project p ON p.id = b.project_id "
                      "WHERE p.name = 'Acme Billing'"),
            0);

  // Back on Clients & Projects the project has the day's hours.
  ASSERT_TRUE(press("list item", "Clients & Projects"));
  const auto hours = shown(std::regex(R"(^Acme Billing: (0\.[1-9]|[1-9][0-9]*\.[0-9])h · )"), 20s);
  EXPECT_TRUE(hours) << "no hours for the project";

  kill(app.pid(), SIGTERM);
  EXPECT_TRUE(app.quitCleanly(15s));
  EXPECT_EQ(app.stderrText().find("qrc:/"), std::string::npos) << "QML warnings:\n"
                                                               << app.stderrText();
}
