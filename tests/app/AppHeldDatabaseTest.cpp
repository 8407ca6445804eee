// While another program holds the database (a backup, the sqlite3 shell, a database
// browser), the window of a recording app keeps answering: a page chosen in the sidebar
// shows at once, and what it lists of the database arrives once the other program lets go.
// The test environment's strict thread rules end the app if its GUI thread enters the
// database.
#include <gtest/gtest.h>

#include "support/Accessibility.h"
// Xlib after gtest and glib: its macros (None, Bool) break their headers.
#include "support/RunningApp.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace std::chrono_literals;
using tavro::test::Accessibility;
using tavro::test::RunningApp;
using tavro::test::waitUntil;

class AppHeldDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the test environment";
    // The user granted desktop accessibility: the window opens on its pages, not onboarding.
    ASSERT_TRUE(RunningApp::setDesktopAccessibility(true));
  }
  void TearDown() override { RunningApp::setDesktopAccessibility(false); }

  // Whether a node of this name shows, within the limit.
  bool shows(const std::string& name, std::chrono::milliseconds limit) {
    return waitUntil(
        [&] {
          return !a11y.findAll([&](const Accessibility::Node& n) { return n.name == name; })
                      .empty();
        },
        limit, 50ms);
  }

  RunningApp app;
  Accessibility a11y;
};

}  // namespace

TEST_F(AppHeldDatabase, ASidebarEntryShowsItsPageWhileAnotherProgramHoldsTheDatabase) {
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(a11y.attach(app.pid(), 30s)) << "the app never showed on the accessibility bus";
  ASSERT_TRUE(shows("Clients & Projects", 30s));
  // Recording: the window shows a running count of what was captured.
  const auto record = a11y.centreOf("push button", "Start recording");
  ASSERT_TRUE(record && tavro::test::clickAt(record->first, record->second));
  ASSERT_TRUE(shows("Stop recording", 20s)) << "recording did not start";
  tavro::test::RawSqlite other(app.database());
  other.exec("PRAGMA busy_timeout=10000");
  other.exec("INSERT INTO client (name, currency) VALUES ('Acme', 'EUR')");

  // The other program takes the whole file; the app's own busy time-out is 5 s.
  other.exec("BEGIN EXCLUSIVE");
  const auto asked = std::chrono::steady_clock::now();
  const auto at = a11y.centreOf("list item", "Clients & Projects");
  ASSERT_TRUE(at && tavro::test::clickAt(at->first, at->second));
  const bool shown = shows("Add client", 10s);
  const auto took = std::chrono::steady_clock::now() - asked;
  EXPECT_TRUE(shown) << "the page never showed";
  // Sooner than any wait on the lock would end: the app gives up on a held file after 5 s.
  EXPECT_LT(took, 4s) << "the page showed after "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                      << " ms";
  EXPECT_FALSE(shows("Acme", 0ms)) << "the client was read through the other program's lock";

  other.exec("COMMIT");
  EXPECT_TRUE(shows("Acme", 20s)) << "the page's lists never arrived";

  kill(app.pid(), SIGTERM);
  EXPECT_TRUE(app.quitCleanly(15s));
}
