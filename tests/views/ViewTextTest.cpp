/*
 * Checks ViewText's pure helpers: the age suffix on the live narrative, newest-first segment
 * entries with their spans, reclassifying a segment inside a summary map, and a category's
 * billable flag and name list. All inputs are QVariant maps and lists as a view would pass them.
 */
#include <gtest/gtest.h>

#include "views/ViewText.h"

namespace {

using tavro::ViewText;

// The age is now minus then. Under 60000 ms reads "just now", and a negative age does too. From
// there on, whole minutes are shown rounded down, so 119999 ms is 1m and 7200000 ms is 120m.
TEST(ViewText, AgeOfTheLiveNarrative) {
  const struct {
    qint64 age;
    const char* suffix;
  } cases[] = {
      {-5000, " · just now"},  // a clock set back: from the future counts as now
      {0, " · just now"},
      {59999, " · just now"},
      {60000, " · updated 1m ago"},
      {119999, " · updated 1m ago"},
      {7200000, " · updated 120m ago"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ViewText::agoSuffix(1'000'000'000 - c.age, 1'000'000'000),
              QString::fromUtf8(c.suffix))
        << c.age;
  }
}

// Entries come out in reverse, each keeping its original position. A segment ends where the next
// one starts, and the last ends at the given end time: the segment at 200 runs to 350, the one at
// 350 to 999.
TEST(ViewText, SegmentEntriesRunNewestFirstWithTheirEvidenceSpans) {
  const QVariantList segments{QVariantMap{{"startMs", 100}}, QVariantMap{{"startMs", 200}},
                              QVariantMap{{"startMs", 350}}};
  const QVariantList entries = ViewText::segmentEntries(segments, 999);
  ASSERT_EQ(entries.size(), 3);
  const qint64 expected[][3] = {{2, 350, 999}, {1, 200, 350}, {0, 100, 200}};
  for (int i = 0; i < 3; ++i) {
    const QVariantMap e = entries[i].toMap();
    EXPECT_EQ(e["position"].toLongLong(), expected[i][0]);
    EXPECT_EQ(e["segment"].toMap()["startMs"].toLongLong(), expected[i][1]);
    EXPECT_EQ(e["endMs"].toLongLong(), expected[i][2]);
  }
  EXPECT_TRUE(ViewText::segmentEntries({}, 5).isEmpty());
}

// Only segments whose startMs equals the target's get the new category and billable flag, with
// needsReview cleared. Other segments, the category totals and the narrative are returned as they
// were.
TEST(ViewText, ReclassifiedPatchesOnlySegmentsStartingTogether) {
  const QVariantMap a{
      {"startMs", 1}, {"category", "Coding"}, {"billable", true}, {"needsReview", true}};
  const QVariantMap b{
      {"startMs", 2}, {"category", "Coding"}, {"billable", true}, {"needsReview", true}};
  const QVariantMap summary{{"segments", QVariantList{a, b}},
                            {"narrative", "n"},
                            {"categories", QVariantList{QVariantMap{{"category", "Coding"}}}}};
  const QVariantMap out = ViewText::reclassified(summary, b, "Meeting", false);
  const QVariantList segments = out["segments"].toList();
  EXPECT_EQ(segments[0].toMap(), a);
  EXPECT_EQ(segments[1].toMap()["category"].toString(), "Meeting");
  EXPECT_FALSE(segments[1].toMap()["billable"].toBool());
  EXPECT_FALSE(segments[1].toMap()["needsReview"].toBool());
  EXPECT_EQ(out["categories"], summary["categories"]);
  EXPECT_EQ(out["narrative"], summary["narrative"]);
}

// The lookup is exact and case-sensitive. Idle categories are never billable, and a name not
// found, or any name in an empty list, counts as billable.
TEST(ViewText, BillableFlagOfACategoryByItsExactName) {
  const QVariantList categories{
      QVariantMap{{"name", "Coding"}, {"billableDefault", true}, {"isIdle", false}},
      QVariantMap{{"name", "Away"}, {"billableDefault", true}, {"isIdle", true}},
      QVariantMap{{"name", "Admin"}, {"billableDefault", false}, {"isIdle", false}},
  };
  EXPECT_TRUE(ViewText::billableFor(categories, "Coding"));
  EXPECT_FALSE(ViewText::billableFor(categories, "Away"));
  EXPECT_FALSE(ViewText::billableFor(categories, "Admin"));
  EXPECT_TRUE(ViewText::billableFor(categories, "coding"));  // no category of that exact name
  EXPECT_TRUE(ViewText::billableFor({}, "Admin"));
  // With true, the idle Away is left out of the names and the others keep their order.
  EXPECT_EQ(ViewText::categoryNames(categories, true), QStringList({"Coding", "Admin"}));
}

}  // namespace
