#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <csignal>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "perception/X11WindowCollector.h"
#include "support/XServer.h"

using namespace tavro;
using namespace std::chrono_literals;

#ifdef TAVRO_FOCUS_FIXTURE

namespace {

template <typename F>
auto pollFor(std::chrono::milliseconds limit, F f) -> decltype(f()) {
  const auto until = std::chrono::steady_clock::now() + limit;
  auto v = f();
  while (!v && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(100ms);
    v = f();
  }
  return v;
}

}  // namespace

TEST(FocusedContent, NormalFieldIsReadPasswordFieldIsNot) {
  if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    GTEST_SKIP() << "needs the test environment's X server and accessibility bus";
  }
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(TAVRO_FOCUS_FIXTURE), nullptr};
  ASSERT_EQ(posix_spawn(&pid, TAVRO_FOCUS_FIXTURE, nullptr, nullptr, argv, environ), 0);
  struct Reap {
    pid_t pid;
    ~Reap() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } reap{pid};

  X11WindowCollector collector;
  auto front = pollFor(10s, [&]() -> std::optional<WindowSignal> {
    auto s = collector.current();
    if (s && s->windowTitle == "Focus Fixture") return s;
    return std::nullopt;
  });
  ASSERT_TRUE(front) << "the fixture window never came to the front";

  EXPECT_EQ(pollFor(10s, [&] { return collector.focusedContent(); }),
            "meeting notes for the Northwind invoice");

  ASSERT_EQ(testsupport::runProgram({"xdotool", "key", "Tab"}), 0);
  // Once the focus has moved, nothing is read: never the password, nor its masked form.
  auto afterTab = pollFor(5s, [&]() -> std::optional<bool> {
    auto text = collector.focusedContent();
    if (!text) return true;
    EXPECT_EQ(*text, "meeting notes for the Northwind invoice");
    return std::nullopt;
  });
  EXPECT_TRUE(afterTab);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(collector.focusedContent(), std::nullopt);
}

#endif
