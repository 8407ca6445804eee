// The length of the work blocks attribution writes, as the project totals show it.
#include <gtest/gtest.h>

#include "support/CoreWorld.h"

using namespace tavro;
using namespace tavro::test;

namespace {

class AttributedBlocks : public CoreWorld {
 protected:
  void TearDown() override { core.reset(); }
  std::unique_ptr<AppCore> core = makeCore();
};

}  // namespace

// A block lasts what its segment measured, not the span from its first frame to its last:
// a segment with half an hour away from the screen in it holds only the time its frames
// account for, and so do the project's hours.
TEST_F(AttributedBlocks, ABlockLastsTheSegmentsMeasuredTime) {
  Store& store = core->store();
  const int64_t client = store.catalog().createClient("Acme", std::nullopt, "EUR");
  const int64_t project = store.catalog().createProject({.clientId = client,
                                                         .name = "Pelmora",
                                                         .billable = true,
                                                         .currency = "EUR",
                                                         .hints = Hints{{}, {}, {}, {"pelmora"}}});
  const int64_t nine = dayStart + int64_t{9} * 60 * kMinute;
  frames(store, nine, 5, "Code", "api.rs - pelmora", "pelmora");
  frames(store, nine + 40 * kMinute, 5, "Code", "api.rs - pelmora", "pelmora");
  // Two stretches of the same work, which the summary joins into one segment.
  summaryAnswer =
      summaryReply("Work.", {{0, 4, "Client work", "Billing"}, {5, 9, "Client work", "Billing"}});

  EXPECT_EQ(core->runAttributionSync(dayStart, tenAm, std::nullopt), (AttributionResult{1, false}));
  const SessionSummary summary = core->synthesizeCached(dayStart, tenAm);
  ASSERT_EQ(summary.segments.size(), 1u);
  const SessionSegment& seg = summary.segments[0];
  ASSERT_LT(seg.ms, seg.endMs - seg.startMs);
  EXPECT_EQ(query("SELECT start_ms, end_ms, duration_ms FROM work_block"),
            std::vector<std::string>{std::to_string(seg.startMs) + "|" + std::to_string(seg.endMs) +
                                     "|" + std::to_string(seg.ms)});
  const std::vector<ProjectTotal> totals = core->projectTotals();
  ASSERT_EQ(totals.size(), 1u);
  EXPECT_EQ(totals[0].projectId, project);
  EXPECT_EQ(totals[0].ms, seg.ms);
  EXPECT_EQ(totals[0].billableMs, seg.ms);
}
