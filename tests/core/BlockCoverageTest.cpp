#include "core/BlockCoverage.h"

#include <gtest/gtest.h>

using namespace tavro;
using BlockCoverage::Span;

namespace {

WorkBlock planned(int64_t start, int64_t end, int64_t duration) {
  WorkBlock b;
  b.startMs = start;
  b.endMs = end;
  b.durationMs = duration;
  b.summary = "seg";
  b.evidence = {"synthesis:local"};
  return b;
}

// (start, end, duration) of each block written.
std::vector<std::tuple<int64_t, int64_t, int64_t>> parts(const std::vector<WorkBlock>& blocks) {
  std::vector<std::tuple<int64_t, int64_t, int64_t>> out;
  for (const WorkBlock& b : blocks) out.emplace_back(b.startMs, b.endMs, b.durationMs);
  return out;
}

}  // namespace

TEST(BlockCoverage, OnlyUncoveredTimeBecomesBlocks) {
  struct Case {
    std::string name;
    std::vector<WorkBlock> planned;
    std::vector<Span> covering;
    std::vector<std::tuple<int64_t, int64_t, int64_t>> expected;
  };
  const std::vector<Case> cases = {
      {"nothing covers", {planned(0, 1000, 900)}, {}, {{0, 1000, 900}}},
      {"touching but not overlapping",
       {planned(100, 200, 50)},
       {{0, 100}, {200, 300}},
       {{100, 200, 50}}},
      {"fully covered", {planned(100, 200, 50)}, {{50, 250}}, {}},
      {"covered by two joined blocks", {planned(100, 200, 50)}, {{150, 260}, {90, 150}}, {}},
      {"head covered", {planned(0, 1000, 900)}, {{-50, 250}}, {{250, 1000, 675}}},
      {"middle covered splits in two",
       {planned(0, 1000, 1000)},
       {{300, 400}, {350, 600}},
       {{0, 300, 300}, {600, 1000, 400}}},
      {"shares round down", {planned(0, 3, 10)}, {{1, 2}}, {{0, 1, 3}, {2, 3, 3}}},
      {"a sliver worth no time is dropped", {planned(0, 1000, 10)}, {{0, 999}}, {}},
      {"each block on its own",
       {planned(0, 100, 100), planned(100, 200, 100), planned(200, 300, 100)},
       {{50, 250}},
       {{0, 50, 50}, {250, 300, 50}}},
      {"an empty covering span covers nothing", {planned(0, 10, 10)}, {{5, 5}}, {{0, 10, 10}}},
      {"a block of no length inside a covered span", {planned(5, 5, 0)}, {{0, 10}}, {}},
      {"a block of no length at a span's end", {planned(10, 10, 0)}, {{0, 10}}, {{10, 10, 0}}},
      {"huge values do not overflow",
       {planned(0, 4'000'000'000'000, 4'000'000'000'000)},
       {{1'000'000'000'000, 3'000'000'000'000}},
       {{0, 1'000'000'000'000, 1'000'000'000'000},
        {3'000'000'000'000, 4'000'000'000'000, 1'000'000'000'000}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parts(BlockCoverage::uncovered(c.planned, c.covering)), c.expected) << c.name;
  }
}

TEST(BlockCoverage, PartsKeepEverythingButTheirTime) {
  WorkBlock b = planned(0, 100, 100);
  b.projectId = 7;
  b.category = "Coding";
  b.confidence = 0.97;
  b.billable = true;
  const auto out = BlockCoverage::uncovered({b}, {{40, 60}});
  ASSERT_EQ(out.size(), 2u);
  for (const WorkBlock& part : out) {
    EXPECT_EQ(part.projectId, 7);
    EXPECT_EQ(part.category, "Coding");
    EXPECT_EQ(part.evidence, b.evidence);
    EXPECT_EQ(part.summary, "seg");
    EXPECT_TRUE(part.billable);
    EXPECT_DOUBLE_EQ(part.confidence, 0.97);
  }
}
