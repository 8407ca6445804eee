/*
 * Drives CaptureScheduler through tables of ticks on a made-up clock and checks each decision:
 * whether to store a sample, whether the window changed, and the delay until the next tick. Every
 * table gets a fresh scheduler, so no state carries between scenarios. The rows show that a
 * changed window is stored at once and an unchanged one is skipped. The delay rises from 5 s to 30
 * s on the third unchanged tick after a store, and a heartbeat is stored after 60 s unchanged, or
 * after 15 s while typing. An idle time at or above 300 s gives the slow skip even for a new
 * window or while typing.
 */
#include "domain/CaptureScheduler.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace tavro;

namespace {

// The tables depend on these values: 5 s and 30 s delays, a 60 s heartbeat, a 300 s idle
// threshold, and the 15 s typing heartbeat.
const SchedulerConfig kLoop{5000, 30000, 60000, 300000, 3, 15000};

struct Tick {
  std::int64_t atMs;
  std::string app;
  std::optional<std::string> title;
  std::optional<std::int64_t> idleMs;
  bool typing;
  SchedulerDecision expected;
};

// SCOPED_TRACE labels every failure with the table, the tick index and the time.
void runTable(const char* name, const std::vector<Tick>& ticks) {
  CaptureScheduler s(kLoop);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const Tick& t = ticks[i];
    SCOPED_TRACE(testing::Message() << name << " tick " << i << " at " << t.atMs);
    EXPECT_EQ(s.onTick(t.app, t.title, t.atMs, t.idleMs, t.typing), t.expected);
  }
}

// Decision fields in order: store, window changed, next delay in milliseconds.
const SchedulerDecision kStoreChanged{true, true, 5000};
const SchedulerDecision kHeartbeat{true, false, 5000};
const SchedulerDecision kSkip{false, false, 5000};
const SchedulerDecision kSkipSlow{false, false, 30000};

}  // namespace

TEST(CaptureScheduler, DecisionsOverAFakeClock) {
  runTable("idle user backs off, heartbeat after 60 s",
           {{0, "Editor", "a.txt", 1000, false, kStoreChanged},
            {5000, "Editor", "a.txt", 1000, false, kSkip},
            {10000, "Editor", "a.txt", 1000, false, kSkip},
            {15000, "Editor", "a.txt", 1000, false, kSkipSlow},
            {45000, "Editor", "a.txt", 1000, false, kSkipSlow},
            {75000, "Editor", "a.txt", 1000, false, kHeartbeat}});

  runTable("typing stores every 15 s and never backs off",
           {{0, "Editor", "a.txt", 0, true, kStoreChanged},
            {5000, "Editor", "a.txt", 0, true, kSkip},
            {10000, "Editor", "a.txt", 0, true, kSkip},
            {14999, "Editor", "a.txt", 0, true, kSkip},
            {15000, "Editor", "a.txt", 0, true, kHeartbeat},
            {20000, "Editor", "a.txt", 0, true, kSkip}});

  // The Browser tick at 45000 stores and returns to the 5 s delay, and its heartbeat comes at
  // 105000, 60 s after that store.
  runTable("heartbeat exactly at 60 s; window change resets back-off",
           {{0, "Editor", "a.txt", 0, false, kStoreChanged},
            {5000, "Editor", "a.txt", 0, false, kSkip},
            {10000, "Editor", "a.txt", 0, false, kSkip},
            {15000, "Editor", "a.txt", 0, false, kSkipSlow},
            {45000, "Browser", "news", 0, false, kStoreChanged},
            {50000, "Browser", "news", 0, false, kSkip},
            {105000, "Browser", "news", 0, false, kHeartbeat}});

  runTable("idle threshold is inclusive; absent idle is never idle",
           {{0, "Editor", "a.txt", 299999, false, kStoreChanged},
            {5000, "Other", std::nullopt, 300000, false, kSkipSlow},
            {35000, "Other", std::nullopt, 900000, true, kSkipSlow},
            {65000, "Editor", "a.txt", std::nullopt, false, kHeartbeat}});

  // Without a title the app name alone is the key, so "A" and "A" with title "B" differ. An app
  // name that contains the separator and has no title gives the same key as "A" with title "B", so
  // it counts as unchanged.
  runTable("title absent vs present differ; unit separator joins app and title",
           {{0, "A", std::nullopt, 0, false, kStoreChanged},
            {1, "A", "B", 0, false, kStoreChanged},
            {2,
             "A\x1f"
             "B",
             std::nullopt, 0, false, kSkip}});

  // A composed é and e with a combining accent compare as the same window, so the second tick is
  // skipped.
  runTable("canonically equivalent titles are the same window",
           {{0, "Editor", "caf\xc3\xa9", 0, false, kStoreChanged},
            {5000, "Editor", "cafe\xcc\x81", 0, false, kSkip}});

  // Jumping from 1005000 back to 400000 stores the unchanged window as a heartbeat, and the next
  // tick 5 s later skips.
  runTable("a clock that went backwards stores the unchanged window again",
           {{1000000, "Editor", "a.txt", 0, false, kStoreChanged},
            {1005000, "Editor", "a.txt", 0, false, kSkip},
            {400000, "Editor", "a.txt", 0, false, kHeartbeat},
            {405000, "Editor", "a.txt", 0, false, kSkip}});

  const std::int64_t minMs = std::numeric_limits<std::int64_t>::min();
  const std::int64_t maxMs = std::numeric_limits<std::int64_t>::max();
  // Going from the lowest to the highest moment would overflow the elapsed time, which is instead
  // expected to saturate and still give a heartbeat.
  runTable("elapsed time saturates at the ends of the range",
           {{minMs, "Editor", "a.txt", 0, false, kStoreChanged},
            {maxMs, "Editor", "a.txt", 0, false, kHeartbeat}});
}
