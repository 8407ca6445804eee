#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <csignal>

#include <chrono>
#include <cstdlib>
#include <memory>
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

// The fixture's window with its normal and password fields, ended with the test.
class FocusFixture {
 public:
  FocusFixture() {
    char* argv[] = {const_cast<char*>(TAVRO_FOCUS_FIXTURE), nullptr};
    if (posix_spawn(&pid_, TAVRO_FOCUS_FIXTURE, nullptr, nullptr, argv, environ) != 0) pid_ = 0;
  }
  ~FocusFixture() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  FocusFixture(const FocusFixture&) = delete;
  FocusFixture& operator=(const FocusFixture&) = delete;
  [[nodiscard]] bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = 0;
};

bool fixtureInFront(X11WindowCollector& collector) {
  const auto front = pollFor(10s, [&]() -> std::optional<WindowSignal> {
    auto s = collector.current();
    if (s && s->windowTitle == "Focus Fixture") return s;
    return std::nullopt;
  });
  return front.has_value();
}

constexpr const char* kNormalField = "meeting notes for the Northwind invoice";

bool haveDesktop() { return std::getenv("DISPLAY") && std::getenv("DBUS_SESSION_BUS_ADDRESS"); }

}  // namespace

TEST(FocusedContent, NormalFieldIsReadPasswordFieldIsNot) {
  if (!haveDesktop()) GTEST_SKIP() << "needs the test environment's X server and accessibility bus";
  FocusFixture fixture;
  ASSERT_TRUE(fixture.started());
  X11WindowCollector collector;
  ASSERT_TRUE(fixtureInFront(collector)) << "the fixture window never came to the front";

  EXPECT_EQ(pollFor(10s, [&] { return collector.focusedContent(); }), kNormalField);

  ASSERT_EQ(testsupport::runProgram({"xdotool", "key", "Tab"}), 0);
  // Once the focus has moved, nothing is read: never the password, nor its masked form.
  auto afterTab = pollFor(5s, [&]() -> std::optional<bool> {
    auto text = collector.focusedContent();
    if (!text) return true;
    EXPECT_EQ(*text, kNormalField);
    return std::nullopt;
  });
  EXPECT_TRUE(afterTab);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(collector.focusedContent(), std::nullopt);
}

TEST(FocusedContent, EachCollectorInTurnReadsTheField) {
  if (!haveDesktop()) GTEST_SKIP() << "needs the test environment's X server and accessibility bus";
  FocusFixture fixture;
  ASSERT_TRUE(fixture.started());
  // The accessibility library keeps its connection in process-wide state: a collector made
  // after another was dropped must find it working, not tied to the first one's loop.
  for (int round = 0; round < 4; ++round) {
    X11WindowCollector collector;
    ASSERT_TRUE(fixtureInFront(collector)) << "round " << round;
    EXPECT_EQ(pollFor(10s, [&] { return collector.focusedContent(); }), kNormalField)
        << "round " << round;
  }
  // Two at once: the later one reads once the earlier is gone, and one dropped while it
  // waits for its turn ends at once.
  auto earlier = std::make_unique<X11WindowCollector>();
  EXPECT_EQ(pollFor(10s, [&] { return earlier->focusedContent(); }), kNormalField);
  X11WindowCollector later;
  { X11WindowCollector dropped; }
  EXPECT_EQ(later.focusedContent(), std::nullopt);
  earlier.reset();
  EXPECT_EQ(pollFor(10s, [&] { return later.focusedContent(); }), kNormalField);
}

#endif
