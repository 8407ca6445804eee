// The real app records on a display of its own and ends as cleanly when that display goes
// away as when it is told to quit: no crash, the database whole, and no row pointing at a
// frame file that is not there. Whichever of its threads notices the lost display first,
// the core is stopped on the GUI thread only (the test environment's strict thread rules
// end the app otherwise, which shows here as an end by signal).
#include <gtest/gtest.h>
// Accessibility (glib) first, before headers whose macros could meet it.
#include "support/Accessibility.h"
// Xlib after gtest and glib: its macros (None, Bool) break their headers.
#include "support/RunningApp.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/RawSqlite.h"
#include "support/TempDir.h"
#include "support/XServer.h"

namespace {

using namespace std::chrono_literals;

pid_t spawnWith(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

using tavro::testsupport::waitExit;

std::string firstLineOf(const std::vector<std::string>& args, const std::string& display) {
  std::string command;
  for (const auto& a : args) command += "'" + a + "' ";
  FILE* out = ::popen(("DISPLAY=" + display + " " + command).c_str(), "r");
  if (out == nullptr) return {};
  char line[64] = {};
  const bool got = std::fgets(line, sizeof line, out) != nullptr;
  ::pclose(out);
  std::string text = got ? line : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

struct Ending {
  const char* name;
  // Ends the app's run; returns what the exit status must be (none: any normal exit).
  std::optional<int> (*end)(pid_t app, std::unique_ptr<tavro::testsupport::XServer>& server);
};

}  // namespace

TEST(AppRecording, EndsCleanlyOnASignalAndWhenItsDisplayGoesAway) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the test environment";
  const std::vector<Ending> endings = {
      {"SIGTERM",
       [](pid_t app, std::unique_ptr<tavro::testsupport::XServer>&) -> std::optional<int> {
         ::kill(app, SIGTERM);
         return 0;
       }},
      {"display gone",
       [](pid_t, std::unique_ptr<tavro::testsupport::XServer>& server) -> std::optional<int> {
         server.reset();
         return std::nullopt;
       }},
  };
  // The user granted desktop accessibility, so the window opens on the Record page; the
  // session bus is shared with earlier tests, which may have left it either way.
  ASSERT_TRUE(tavro::test::RunningApp::setDesktopAccessibility(true));
  struct Restore {
    ~Restore() { tavro::test::RunningApp::setDesktopAccessibility(false); }
  } restore;
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    auto server = std::make_unique<tavro::testsupport::XServer>(1280, 800);
    ASSERT_TRUE(server->ok());
    const std::string display = server->display();
    tavro::test::TempDir home;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string item(*e);
      if (item.rfind("DISPLAY=", 0) == 0 || item.rfind("XDG_DATA_HOME=", 0) == 0) continue;
      env.push_back(item);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("XDG_DATA_HOME=" + home.path());
    const pid_t wm = spawnWith({"matchbox-window-manager", "-use_titlebar", "no"}, env);
    ASSERT_GT(wm, 0);
    const pid_t app = spawnWith({TAVRO_APP_BINARY}, env);
    ASSERT_GT(app, 0);

    const std::string window = firstLineOf({"timeout", "30", "xdotool", "search", "--sync", "--pid",
                                            std::to_string(app), "--name", "^Tavro$"},
                                           display);
    ASSERT_FALSE(window.empty());
    // Recording on from the toolbar's button, pressed over the accessibility bus as a screen
    // reader does. A key press after it: the display counts as in use.
    ASSERT_EQ(
        tavro::testsupport::runProgram({"xdotool", "windowactivate", "--sync", window}, display),
        0);
    tavro::test::Accessibility a11y;
    ASSERT_TRUE(a11y.attach(app, 30s)) << "the app never showed on the accessibility bus";
    tavro::test::Accessibility::Node start;
    ASSERT_TRUE(a11y.waitFor("push button", "Start recording", &start, 30s));
    ASSERT_TRUE(tavro::test::Accessibility::enabled(start));
    ASSERT_TRUE(tavro::test::Accessibility::press(start));
    ASSERT_TRUE(a11y.waitFor("push button", "Stop recording", nullptr, 10s))
        << "the window's start button never started a recording";
    ASSERT_EQ(tavro::testsupport::runProgram({"xdotool", "key", "shift"}, display), 0);
    const std::string db = home.path() + "/app.tavro.desktop/tavro-raw.sqlite";
    auto count = [&](const std::string& sql) {
      try {
        return std::stoll(tavro::test::RawSqlite(db).one(sql));
      } catch (const std::exception&) {
        return 0LL;  // not there yet, or being written
      }
    };
    ASSERT_TRUE(
        tavro::test::waitUntil([&] { return count("SELECT COUNT(*) FROM screenshot") > 0; }, 60s))
        << "recording took no frame";

    const auto expected = ending.end(app, server);
    const auto status = waitExit(app, 10s);
    ::kill(wm, SIGKILL);
    ::waitpid(wm, nullptr, 0);
    ASSERT_TRUE(status.has_value()) << "the app did not end";
    if (expected) {
      EXPECT_EQ(*status, *expected);
    } else {
      EXPECT_LT(*status, 128) << "ended by signal " << *status - 128;
    }

    tavro::test::RawSqlite raw(db);
    EXPECT_EQ(raw.one("PRAGMA integrity_check"), "ok");
    EXPECT_GT(std::stoll(raw.one("SELECT COUNT(*) FROM raw_capture")), 0);
    for (const auto& path : raw.query("SELECT path FROM screenshot")) {
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }
  }
}
