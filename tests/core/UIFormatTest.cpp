/*
 * Pins the text UIFormat gives for elapsed times, rounded durations, byte counts and wall-clock
 * times, and the local day and year boundaries it computes from a millisecond moment. Each table
 * test feeds every row to one formatter and tags a failure with its input. The zone tests switch
 * TZ through ZoneGuard between calls without calling tzset, so they pass only if the formatters
 * pick up the new zone by themselves. The guard puts the earlier TZ back when a test ends, so
 * later tests see the process's own zone.
 */
#include "core/UIFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace tavro {
namespace {

// Rows built on these check that the formatters neither overflow nor wrap at the two ends of the
// int64 range.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Sets TZ for one test and puts the previous value back; the formatters must notice the
// change on their own (no tzset here).
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    // The pointer from getenv may not survive the next setenv, so its text is copied into old_
    // before set runs.
    if (const char* old = std::getenv("TZ")) old_ = old;
    set(zone);
  }
  // If TZ was not set when the guard was built, it is removed again rather than left at the last
  // zone a test chose.
  ~ZoneGuard() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
  }
  void set(const char* zone) { ::setenv("TZ", zone, 1); }

 private:
  // Empty when TZ was absent at construction.
  std::optional<std::string> old_;
};

// Under an hour the text is minutes:seconds, and from one hour up it is hours:minutes:seconds.
// Milliseconds are cut off rather than rounded (999 gives 00:00), and any negative input shows
// 00:00. For example, 36'061'000 ms is 10 h 1 min 1 s, which gives "10:01:01".
TEST(UIFormatTest, Elapsed) {
  const struct {
    int64_t ms;
    const char* text;
  } cases[] = {
      {0, "00:00"},
      {999, "00:00"},
      {61'000, "01:01"},
      {3'599'999, "59:59"},
      {3'600'000, "1:00:00"},
      {36'061'000, "10:01:01"},
      {360'000'000, "100:00:00"},
      {-1, "00:00"},
      {-3'600'000, "00:00"},
      {kMin, "00:00"},
      {kMax, "2562047788015:12:55"},
  };
  for (const auto& c : cases) EXPECT_EQ(UIFormat::elapsed(c.ms), c.text) << c.ms;
}

// Durations round to the nearest minute with halves going up: 89'999 gives 1m and 90'000 gives 2m.
// A nonzero value under half a minute shows "<1m". Negatives carry the sign on each part.
// 3'570'000 ms is 59.5 min, which rounds to 60 and so gives "1h" with no minute part.
TEST(UIFormatTest, Dur) {
  const struct {
    int64_t ms;
    const char* text;
  } cases[] = {
      {0, "0m"},
      {1, "<1m"},
      {29'999, "<1m"},
      {30'000, "1m"},
      {89'999, "1m"},
      {90'000, "2m"},
      {3'570'000, "1h"},  // 59.5 minutes round up to the hour
      {3'900'000, "1h 5m"},
      {5'400'000, "1h 30m"},
      {7'200'000, "2h"},
      {-29'999, "0m"},
      {-30'000, "-1m"},
      {-5'400'000, "-1h -30m"},
      {-7'200'000, "-2h"},
      {360'000'000'000, "100000h"},
      {kMax, "2562047788015h 13m"},
  };
  for (const auto& c : cases) EXPECT_EQ(UIFormat::dur(c.ms), c.text) << c.ms;
}

// Below 1024 the count prints whole with its sign, even at kMin. Below 1 MiB it prints as KB with
// one decimal, and above that as MB, never a larger unit. 1'048'575 / 1024 = 1023.999 picks KB
// first and then rounds to "1024.0 KB".
TEST(UIFormatTest, Bytes) {
  const struct {
    int64_t n;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {-5, "-5 B"},
      {kMin, "-9223372036854775808 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1'048'575, "1024.0 KB"},  // below 1024 KB before the decimal is rounded
      {1'048'576, "1.0 MB"},
      {5LL * 1024 * 1024 * 1024, "5120.0 MB"},
      {kMax, "8796093022208.0 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(UIFormat::bytes(c.n), c.text) << c.n;
}

// The clock cuts down to the minute, so 59'999 ms later still reads 09:05. One millisecond before
// the epoch falls in the previous minute. Kolkata's +5:30 offset turns 09:05 into 14:35.
TEST(UIFormatTest, ClockFollowsTheZoneOfTheMoment) {
  ZoneGuard zone("UTC");
  const int64_t nineOhFive = 1'748'768'700'000;  // 2025-06-01 09:05 UTC
  EXPECT_EQ(UIFormat::clock(nineOhFive), "09:05");
  EXPECT_EQ(UIFormat::clock(nineOhFive + 59'999), "09:05");
  EXPECT_EQ(UIFormat::clock(-1), "23:59");  // just before the epoch
  zone.set("Asia/Kolkata");
  EXPECT_EQ(UIFormat::clock(nineOhFive), "14:35");
}

// Each nowS gets 999 ms added, so the start must be found by rounding toward the past. startS is
// the first local instant of that calendar day, including days with two midnights or none.
TEST(UIFormatTest, StartOfDayOnDaysWhenClocksChange) {
  const struct {
    const char* zone;
    int64_t nowS;
    int64_t startS;
    const char* what;
  } cases[] = {
      // Clocks go back from 01:00 to 00:00: the day starts at the first midnight.
      {"America/Havana", 1'730'653'200, 1'730'606'400, "midnight twice, noon"},
      {"America/Havana", 1'730'611'800, 1'730'606'400, "midnight twice, second 00:30"},
      {"America/Havana", 1'730'606'400, 1'730'606'400, "midnight twice, first midnight"},
      // Clocks jump from 00:00 to 01:00: the day starts at 01:00.
      {"America/Havana", 1'710'086'400, 1'710'046'800, "no midnight, noon"},
      {"America/Havana", 1'710'046'799, 1'709'960'400, "no midnight, the day before"},
      {"Europe/Berlin", 1'711'839'600 + 12 * 3600, 1'711'839'600, "summer time begins"},
      {"Europe/Berlin", 1'729'980'000 + 23 * 3600, 1'729'980'000, "summer time ends, 23:00"},
      {"Pacific/Apia", 1'325'239'200 + 3600, 1'325'239'200, "the day after a skipped day"},
      {"UTC", 0, 0, "epoch"},
      {"UTC", -1, -86'400, "before the epoch"},
  };
  // One guard serves the whole table: each row only calls set, and the destructor restores TZ once
  // at the end.
  ZoneGuard zone("UTC");
  for (const auto& c : cases) {
    zone.set(c.zone);
    // The UTC row at -1 s expects -86'400, so the start is a floor, not a truncation toward zero.
    EXPECT_EQ(UIFormat::startOfDayMs(c.nowS * 1000 + 999), c.startS * 1000) << c.what;
  }
}

TEST(UIFormatTest, StartOfYear) {
  ZoneGuard zone("Europe/Berlin");
  // 1 January 2025, 00:00:01 in Berlin.
  EXPECT_EQ(UIFormat::startOfYearMs(1'735'686'001'000), 1'735'686'000'000);
  // One millisecond before 2025 begins in Berlin still belongs to 2024.
  EXPECT_EQ(UIFormat::startOfYearMs(1'735'686'000'000 - 1), 1'704'063'600'000);
  zone.set("America/Havana");
  // Mid-November 2024, after the clocks went back.
  EXPECT_EQ(UIFormat::startOfYearMs(1'731'600'000'000), 1'704'085'200'000);
}

// Each zone change within the same process moves the boundaries for the same moment.
TEST(UIFormatTest, BoundariesFollowAZoneChangeWhileRunning) {
  ZoneGuard zone("Europe/Berlin");
  const int64_t now = 1'748'768'700'000;  // 2025-06-01 09:05 UTC
  EXPECT_EQ(UIFormat::startOfDayMs(now), 1'748'728'800'000);
  zone.set("Asia/Tokyo");
  EXPECT_EQ(UIFormat::startOfDayMs(now), 1'748'703'600'000);
  zone.set("America/Los_Angeles");
  EXPECT_EQ(UIFormat::startOfDayMs(now), 1'748'761'200'000);
  EXPECT_EQ(UIFormat::startOfYearMs(now), 1'735'718'400'000);

  // The variants that read the system clock agree with the ones given the moment.
  const int64_t today = UIFormat::startOfTodayMs();
  // nowMs is cut to whole seconds, and today must not lie after it.
  const int64_t nowMs = static_cast<int64_t>(std::time(nullptr)) * 1000;
  EXPECT_LE(today, nowMs);
  // The 26-hour bound leaves room for a local day longer than 24 hours.
  EXPECT_GT(today, nowMs - int64_t{26} * 3'600'000);
  // Applying startOfDayMs to its own result returns it unchanged.
  EXPECT_EQ(UIFormat::startOfDayMs(today), today);
  EXPECT_LE(UIFormat::startOfYearMs(), today);
}

}  // namespace
}  // namespace tavro
