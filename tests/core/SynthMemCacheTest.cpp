#include "core/SynthMemCache.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace {

SessionSummary summaryWith(const std::string& narrative) {
  SessionSummary s = SessionSummary::empty(0, 1, 0);
  s.narrative = narrative;
  return s;
}

}  // namespace

TEST(SynthMemCache, HitsOnlyTheSameStartFrameCountAndNewestFrame) {
  SynthMemCache cache;
  ASSERT_TRUE(cache.storeIfCurrent({100, 3, 900}, summaryWith("day"), cache.generation()));
  EXPECT_EQ(cache.get({100, 3, 900})->narrative, "day");
  EXPECT_FALSE(cache.get({100, 4, 900}));
  EXPECT_FALSE(cache.get({100, 3, 901}));
  EXPECT_FALSE(cache.get({101, 3, 900}));
}

TEST(SynthMemCache, KeepsOneEntryPerSpanStartTheNewestWins) {
  SynthMemCache cache;
  const uint64_t gen = cache.generation();
  for (int64_t n = 1; n <= 50; ++n) {
    ASSERT_TRUE(cache.storeIfCurrent({100, n, 1000 + n}, summaryWith(std::to_string(n)), gen));
  }
  ASSERT_TRUE(cache.storeIfCurrent({200, 1, 5}, summaryWith("other day"), gen));
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.get({100, 50, 1050})->narrative, "50");

  // A computation that read fewer frames (or an older last one) finishes late: the entry
  // stays with the newer summary and nothing is persisted for it.
  bool persisted = false;
  EXPECT_FALSE(
      cache.storeIfCurrent({100, 49, 1049}, summaryWith("late"), gen, [&] { persisted = true; }));
  EXPECT_FALSE(cache.storeIfCurrent({100, 50, 1049}, summaryWith("late"), gen));
  EXPECT_FALSE(persisted);
  EXPECT_EQ(cache.get({100, 50, 1050})->narrative, "50");
  // The same key again replaces (a recomputation after a failed model call, say).
  EXPECT_TRUE(cache.storeIfCurrent({100, 50, 1050}, summaryWith("again"), gen));
  EXPECT_EQ(cache.get({100, 50, 1050})->narrative, "again");
}

TEST(SynthMemCache, ResultComputedBeforeAnInvalidationIsNeverStored) {
  SynthMemCache cache;
  const uint64_t before = cache.generation();
  bool cleared = false;
  // A change that did not hold still leaves no result of before it in the cache.
  EXPECT_FALSE(cache.invalidate([&] {
    cleared = true;
    return false;
  }));
  EXPECT_TRUE(cleared);

  bool persisted = false;
  EXPECT_FALSE(
      cache.storeIfCurrent({100, 3, 900}, summaryWith("stale"), before, [&] { persisted = true; }));
  EXPECT_FALSE(persisted);
  EXPECT_FALSE(cache.get({100, 3, 900}));

  EXPECT_TRUE(cache.storeIfCurrent({100, 3, 900}, summaryWith("fresh"), cache.generation(),
                                   [&] { persisted = true; }));
  EXPECT_TRUE(persisted);
  cache.invalidate();
  EXPECT_EQ(cache.size(), 0u);
}
