#include "core/RecordedDays.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace {

constexpr int64_t kH = 3'600'000;
constexpr int64_t kDay = 24 * kH;

// Days of 24 hours from 0, except that day 2 is 23 hours long and day 3 is 25 (a clock
// change each way).
int64_t startOfDay(int64_t t) {
  const int64_t starts[] = {0, kDay, 2 * kDay, 3 * kDay - kH, 4 * kDay, 5 * kDay};
  int64_t start = 0;
  for (int64_t s : starts) {
    if (s <= t) start = s;
  }
  return start;
}

}  // namespace

TEST(RecordedDays, EachTouchedDayFromItsOwnStart) {
  using Spans = std::vector<RecordedDays::Span>;
  EXPECT_EQ(RecordedDays::between(kDay + 9 * kH, kDay + 17 * kH, startOfDay),
            (Spans{{kDay, kDay + 17 * kH}}));
  // Across midnight: yesterday whole, today to now.
  EXPECT_EQ(RecordedDays::between(kDay + 22 * kH, 2 * kDay + kH, startOfDay),
            (Spans{{kDay, 2 * kDay}, {2 * kDay, 2 * kDay + kH}}));
  // Over the short and the long day, to a moment in the day after.
  EXPECT_EQ(
      RecordedDays::between(2 * kDay + kH, 4 * kDay + 5, startOfDay),
      (Spans{{2 * kDay, 3 * kDay - kH}, {3 * kDay - kH, 4 * kDay}, {4 * kDay, 4 * kDay + 5}}));
  // Stopping exactly at midnight adds no empty day; a recording of no time still has its day.
  EXPECT_EQ(RecordedDays::between(kDay + kH, 2 * kDay, startOfDay), (Spans{{kDay, 2 * kDay}}));
  EXPECT_EQ(RecordedDays::between(kDay + kH, kDay + kH, startOfDay), (Spans{{kDay, kDay + kH}}));
  EXPECT_TRUE(RecordedDays::between(kDay + kH, kDay, startOfDay).empty());
}
