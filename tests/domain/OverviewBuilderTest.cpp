/*
 * Checks OverviewBuilder::build, which turns rows of timestamp, local day, category and signal
 * string, plus an end time and an optional repository filter, into totals, a per-day calendar, the
 * busiest day, and per-project and per-app stats. As the cases show, a row's dwell runs to the
 * next row, or to the end time for the last row, is capped at five minutes, and is booked to the
 * row's own day. Only the exact category "idle" counts toward idleMs; idle rows add nothing to
 * days, apps or projects. FixedZone pins TZ so that day strings are predictable across a
 * daylight-saving change.
 */
#include "domain/OverviewBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "text/Ascii.h"

using namespace tavro;

namespace {

std::string signals(const std::string& app, const std::string& repo,
                    const std::string& window = "w") {
  return "app=\"" + app + "\" window=\"" + window + "\" repo=\"" + repo + R"(" idle="0s")";
}

OverviewRow row(int64_t ts, std::string day, std::string category, std::string sig) {
  return OverviewRow{ts, std::move(day), std::move(category), std::move(sig)};
}

// Local calendar day of a time, as the store computes it for a row.
std::string localDay(int64_t ms) {
  // Integer division truncates to whole seconds, which is enough for a calendar day.
  const auto t = static_cast<time_t>(ms / 1000);
  tm parts{};
  localtime_r(&t, &parts);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &parts);
  return buf;
}

class FixedZone : public ::testing::Test {
 protected:
  // The old TZ is saved before it is overwritten, and tzset() makes localtime_r pick up the new
  // zone.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) old_ = tz;
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
  }
  // Restores or removes TZ so that later tests see the original zone.
  void TearDown() override {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  std::optional<std::string> old_;
};

constexpr int64_t kMin = 60'000;

}  // namespace

TEST(OverviewBuilder, NoRows) {
  // The selected repository is echoed even when no rows exist.
  const Overview o = OverviewBuilder::build({}, 1000, std::string("repo"));
  EXPECT_EQ(o, (Overview{0, 0, 0, std::nullopt, 0, {}, {}, {}, std::string("repo")}));
}

TEST(OverviewBuilder, OneActiveRow) {
  const Overview o = OverviewBuilder::build({row(9000, "2026-03-01", "work", signals("A", "r"))},
                                            10000, std::nullopt);
  EXPECT_EQ(o, (Overview{1000,
                         0,
                         1,
                         std::string("2026-03-01"),
                         1000,
                         {{"2026-03-01", 1000}},
                         {{"r", 1000, 1}},
                         {{"A", 1000, 0}},
                         std::nullopt}));
  // Days with no time at all still count, and the latest of them is the busiest.
  const Overview zero = OverviewBuilder::build({row(5, "2026-03-02", "work", signals("A", "")),
                                                row(5, "2026-03-01", "work", signals("A", ""))},
                                               0, std::nullopt);
  // The two rows share a timestamp and the end time lies before them, so every dwell is 0 and
  // neither is negative.
  EXPECT_EQ(zero.activeDays, 2);
  EXPECT_EQ(zero.busiestDate, "2026-03-02");
  EXPECT_EQ(zero.busiestMs, 0);
}

TEST_F(FixedZone, DwellIsCappedAndBelongsToTheRowsOwnDay) {
  // 23:50 local on March 7th, then 00:30 on the 8th; the zone moves to summer time on
  // the 8th at 02:00, and a row before a 20-minute gap gets five minutes only.
  const int64_t t0 = 1772945400000;  // 2026-03-07 23:50 EST
  ASSERT_EQ(localDay(t0), "2026-03-07");
  const std::vector<OverviewRow> rows = {
      row(t0, localDay(t0), "work", signals("Code", "api")),
      row(t0 + 2 * kMin, localDay(t0 + 2 * kMin), "work", signals("Code", "api")),
      row(t0 + 40 * kMin, localDay(t0 + 40 * kMin), "work", signals("Code", "web")),
      row(t0 + 40 * kMin, localDay(t0 + 40 * kMin), "work",
          signals("Mail", "")),  // same ts: dwell 0
      row(t0 + 41 * kMin, localDay(t0 + 41 * kMin), "idle", signals("Mail", "")),
      row(t0 + 50 * kMin, localDay(t0 + 50 * kMin), "Idle",
          signals("Mail", "web")),  // counts as active
  };
  ASSERT_EQ(rows[2].day, "2026-03-08");
  const int64_t toMs = t0 + 31LL * 24 * 60 * kMin;  // a month later: the last row gets 5 minutes
  const Overview o = OverviewBuilder::build(rows, toMs, std::nullopt);
  // Dwells in order: 2 min; 38 min capped to 5; 0 for the equal timestamp; 1 min; the idle row's 9
  // min capped to 5 and booked as idle; the last row's month capped to 5. Active time sums to 13
  // minutes.
  EXPECT_EQ(o.totalActiveMs, 2 * kMin + 5 * kMin + 0 + 1 * kMin + 5 * kMin);
  EXPECT_EQ(o.idleMs, 5 * kMin);
  // The second api row's capped five minutes run past midnight, but they stay on March 7th (2 + 5
  // = 7). March 8th gets 0 + 1 + 5 = 6, with the idle row left out.
  EXPECT_EQ(o.calendar, (std::vector<DayCell>{{"2026-03-07", 7 * kMin}, {"2026-03-08", 6 * kMin}}));
  EXPECT_EQ(o.activeDays, 2);
  EXPECT_EQ(o.busiestDate, "2026-03-07");
  EXPECT_EQ(o.projects, (std::vector<NamedStat>{{"api", 7 * kMin, 1}, {"web", 5 * kMin, 1}}));
  // Mail's 6 minutes include the "Idle"-category row, whose repo is web; the Mail row with an
  // empty repo adds no project.
  EXPECT_EQ(o.apps, (std::vector<NamedStat>{{"Code", 7 * kMin, 0}, {"Mail", 6 * kMin, 0}}));
}

TEST(OverviewBuilder, FilterNarrowsAllButTheRepositoryList) {
  const std::vector<OverviewRow> rows = {
      row(0, "2026-01-01", "work", signals("Code", "myrepo")),
      row(1000, "2026-01-01", "work", signals("Code", "MYREPO")),
      row(3000, "2026-01-02", "work", signals("Term", "other")),
      row(7000, "2026-01-02", "idle", signals("Term", "other")),
      row(8000, "2026-01-02", "idle", signals("Term", "")),
      row(9000, "2026-01-03", "work", signals("Mail", "")),
      row(9500, "2026-01-03", "idle", signals("Code", "myrepo")),
  };
  // With "MyRepo" selected, the myrepo and MYREPO rows match. Their dwells are 1000 and 2000
  // active, plus 500 for the idle row at 9500 before the 10000 end.
  const Overview all = OverviewBuilder::build(rows, 10000, std::nullopt);
  const Overview mine = OverviewBuilder::build(rows, 10000, std::string("MyRepo"));
  EXPECT_EQ(mine.projects, all.projects);
  // The project list ignores the filter and keeps names that differ only in case as separate
  // entries.
  EXPECT_EQ(mine.projects,
            (std::vector<NamedStat>{{"other", 4000, 1}, {"MYREPO", 2000, 1}, {"myrepo", 1000, 1}}));
  EXPECT_EQ(mine.totalActiveMs, 3000);
  EXPECT_EQ(mine.idleMs, 500);
  EXPECT_EQ(mine.calendar, (std::vector<DayCell>{{"2026-01-01", 3000}}));
  EXPECT_EQ(mine.apps, (std::vector<NamedStat>{{"Code", 3000, 0}}));
  EXPECT_EQ(mine.selected, "MyRepo");

  // An empty filter selects rows whose repo is empty: Mail at 9000 gives 500 active, and the idle
  // Term row at 8000 gives 1000 idle.
  const Overview none = OverviewBuilder::build(rows, 10000, std::string(""));
  EXPECT_EQ(none.totalActiveMs, 500);
  EXPECT_EQ(none.idleMs, 1000);
  EXPECT_EQ(none.busiestDate, "2026-01-03");

  const Overview umlaut = OverviewBuilder::build(
      {row(0, "2026-01-01", "work", signals("A", "\u00E4rger"))}, 10, std::string("\u00C4rger"));
  // Case is folded only for ASCII, so "Ärger" does not match "ärger".
  EXPECT_EQ(umlaut.totalActiveMs, 0);
  EXPECT_FALSE(Ascii::equalIgnoringCase("\u212A", "k"));
  EXPECT_TRUE(Ascii::equalIgnoringCase("MyRepo-\u00E9", "myrepo-\u00E9"));
}

TEST(OverviewBuilder, OrderingTiesAndTheEightMostActiveApps) {
  std::vector<OverviewRow> rows;
  int64_t ts = 0;
  auto add = [&](const std::string& day, const std::string& app, int64_t ms) {
    rows.push_back(row(ts, day, "work", signals(app, "")));
    ts += ms;
  };
  add("2026-02-01", "alpha", 1000);
  add("2026-02-01", "Zed", 1000);
  add("2026-02-02", "\u00E9diteur", 1000);   // composed
  // Composed and decomposed spellings merge into one app with 2000 ms.
  add("2026-02-02", "e\u0301diteur", 1000);  // decomposed: the same application
  for (int i = 0; i < 8; ++i) add("2026-02-03", "app" + std::to_string(i), 10 + i);
  add("2026-02-04", "last", 0);
  const Overview o = OverviewBuilder::build(rows, ts, std::nullopt);
  // Only the eight apps with the most time are kept. After 2000, 1000, 1000 come app7 down to app3
  // (17 to 13 ms), so app0 to app2 and "last" drop out.
  ASSERT_EQ(o.apps.size(), 8u);
  EXPECT_EQ(o.apps[0], (NamedStat{"\u00E9diteur", 2000, 0}));
  EXPECT_EQ(o.apps[1], (NamedStat{"Zed", 1000, 0}));  // equal time: byte order, upper case first
  EXPECT_EQ(o.apps[2], (NamedStat{"alpha", 1000, 0}));
  EXPECT_EQ(o.apps[7].name, "app3");
  // Two days of 2000 ms: the later one is the busiest.
  EXPECT_EQ(o.busiestDate, "2026-02-02");
  EXPECT_EQ(o.busiestMs, 2000);
  // The zero-dwell day 2026-02-04 still counts and still gets a calendar cell.
  EXPECT_EQ(o.activeDays, 4);
  EXPECT_EQ(o.calendar.back(), (DayCell{"2026-02-04", 0}));
}
