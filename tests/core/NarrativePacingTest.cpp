#include "core/NarrativePacing.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace {

// Ticks of the loop, each with the switch, the time in seconds, and whether a tick that
// ran produced a publishable narrative; the result is which ticks ran.
struct Step {
  bool recording;
  int64_t atS;
  bool publishable;
};

std::string ran(const std::vector<Step>& steps) {
  NarrativePacing pacing;
  std::string out;
  for (const Step& s : steps) {
    const auto tick = pacing.onTick(s.recording, s.atS * 1000);
    out += tick.run ? (tick.forced ? 'F' : 'R') : '.';
    if (tick.run) pacing.onResult(tick, s.publishable, s.atS * 1000);
  }
  return out;
}

}  // namespace

TEST(NarrativePacing, ThreeMinutesAfterASuccessRetriesOnlyAfterForcedFailures) {
  // Off, then the first tick of a recording runs regardless; then nothing until 180 s have
  // passed since the publication (at 15 s); the tick at exactly 195 s runs.
  EXPECT_EQ(ran({{false, 0, false},
                 {true, 15, true},
                 {true, 30, true},
                 {true, 180, true},
                 {true, 195, true},
                 {true, 360, true}}),
            ".F..R.");
  // A first tick that fails is retried on every tick until one succeeds.
  EXPECT_EQ(ran({{true, 15, false}, {true, 30, false}, {true, 45, true}, {true, 60, true}}),
            "FFF.");
  // After the spacing, an unforced failure is not a retry, but the spacing has passed, so
  // the next tick runs anyway.
  EXPECT_EQ(ran({{true, 0, true}, {true, 180, false}, {true, 195, false}, {true, 210, true}}),
            "FRRR");
  // A pause that spans a tick makes the next recording's first tick forced, even inside
  // the spacing; a pause inside one period is not noticed.
  EXPECT_EQ(ran({{true, 0, true}, {false, 15, true}, {true, 30, true}, {true, 45, true}}), "F.F.");
  // The clock set back does not hold the narrative for the length of the jump.
  EXPECT_EQ(ran({{true, 1000, true}, {true, 10, true}}), "FR");
}

TEST(NarrativePacing, AnyNonBlankNarrativeButTheLocalRollupsIsPublishable) {
  struct Case {
    const char* narrative;
    const char* model;
    bool degraded;
    bool publishable;
  };
  const Case cases[] = {
      {"Worked on the landing page.", "test/summary", false, true},
      {"Worked on the landing page.", "test/summary", true, false},
      {"Worked on the landing page.", "local", false, false},
      {"Worked on the landing page.", " local ", false, false},
      // The empty summary of a day with nothing estimated names no model.
      {"No described activity in this range yet.", "", false, true},
      {"Worked on the landing page.", " \t", false, true},
      {"", "test/summary", false, false},
      {" \n\t ", "test/summary", false, false},
      {"\u00a0\u2003", "test/summary", false, false},
  };
  for (const Case& c : cases) {
    SessionSummary s;
    s.narrative = c.narrative;
    s.model = c.model;
    s.degraded = c.degraded;
    EXPECT_EQ(NarrativePacing::publishable(s), c.publishable)
        << "narrative \"" << c.narrative << "\" model \"" << c.model << "\"";
  }
}
