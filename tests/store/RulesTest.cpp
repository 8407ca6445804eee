/*
 * Checks how the store keeps activity rules and rule suggestions keyed by lower-cased text. Most
 * tests open a Store on a temporary file and a raw SQLite connection on the same path. They write
 * through the store and read the rows back with plain SQL, so stored keys, counters and sources
 * are checked as they sit in the table. The suggestion test uses an in-memory store and reads only
 * through the store's own methods.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/Store.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

using namespace tavro;
using tavro::test::RawSqlite;
using tavro::test::TempDir;

// Stored keys are lower-cased with full Unicode case mapping before they are bound; the
// column itself folds ASCII only, so both must agree for a key to stay unique.
TEST(Rules, UpsertAndDeleteFoldLetterCaseAsciiAndBeyond) {
  TempDir dir;
  const std::string path = dir.file("tavro-raw.sqlite");
  Store store(path);
  RawSqlite raw(path);

  // A fresh file already holds a seeded prior row for youtube. Writing "YouTube" leaves exactly
  // one row under that key, now with source user, hits 1 and updated_ms 10.
  store.rules().upsertActivityRule("YouTube", "Break", false, RuleSource::user, 10);
  EXPECT_EQ(raw.query("SELECT match_value, category, source, hits, updated_ms FROM activity_rule "
                      "WHERE match_value='youtube'"),
            (std::vector<std::string>{"youtube|Break|user|1|10"}));

  struct Case {
    std::string written;
    std::string again;
    std::string stored;
  };
  // Each case writes a key and then a differently cased spelling of it. The second call must land
  // on the same row: hits reaches 2, and category and billable take the second call's values. Only
  // "STRASSE" is pure ASCII; the others need case mapping beyond ASCII.
  for (const auto& c : std::vector<Case>{{"ÉTÉ-Client", "été-client", "été-client"},
                                         {"STRASSE", "strasse", "strasse"},
                                         {"ΣΟΦΙΑ", "σοφια", "σοφια"}}) {
    store.rules().upsertActivityRule(c.written, "Client work", true, RuleSource::user, 20);
    store.rules().upsertActivityRule(c.again, "Internal", false, RuleSource::user, 30);
    EXPECT_EQ(raw.query("SELECT match_value, category, billable, hits FROM activity_rule WHERE "
                        "source='user' AND match_value='" +
                        c.stored + "'"),
              (std::vector<std::string>{c.stored + "|Internal|0|2"}))
        << c.written;
  }

  // "ÉTÉ-CLIENT" removes the row stored as été-client, and "NETFLIX" removes a seeded prior rule.
  // "never-stored" matches nothing, so the count drops by exactly 2.
  const auto before = store.rules().activityRules().size();
  store.rules().deleteActivityRule("ÉTÉ-CLIENT");
  store.rules().deleteActivityRule("NETFLIX");
  store.rules().deleteActivityRule("never-stored");
  EXPECT_EQ(store.rules().activityRules().size(), before - 2);
  for (const auto& rule : store.rules().activityRules()) {
    EXPECT_NE(rule.matchValue, "été-client");
    EXPECT_NE(rule.matchValue, "netflix");
  }
}

// Forgetting the user's correction of a built-in default brings the default back; any other
// rule is simply gone.
TEST(Rules, ForgettingACorrectedDefaultRestoresIt) {
  TempDir dir;
  const std::string path = dir.file("tavro-raw.sqlite");
  Store store(path);
  RawSqlite raw(path);
  const auto before = raw.query(
      "SELECT match_value, category, billable, source FROM "
      "activity_rule WHERE match_value='youtube'");
  ASSERT_EQ(before, (std::vector<std::string>{"youtube|Personal|0|prior"}));

  store.rules().upsertActivityRule("YouTube", "Research", true, RuleSource::user, 10);
  store.rules().upsertActivityRule("figma", "Design", true, RuleSource::user, 10);
  // Both forgets report true. youtube goes back to its seeded Personal/prior row, and figma had no
  // default, so it disappears. The IN query therefore returns only the original youtube row.
  EXPECT_TRUE(store.rules().forgetActivityRule("YOUTUBE"));
  EXPECT_TRUE(store.rules().forgetActivityRule("figma"));
  EXPECT_EQ(raw.query("SELECT match_value, category, billable, source FROM activity_rule WHERE "
                      "match_value IN ('youtube','figma')"),
            before);
}

TEST(Rules, BillableReadsAnyNonZeroAsTrue) {
  TempDir dir;
  const std::string path = dir.file("tavro-raw.sqlite");
  Store store(path);
  RawSqlite raw(path);
  // Seeded rows are cleared so only these two rows are read. Neither insert names a source, and
  // both read back as prior.
  raw.exec("DELETE FROM activity_rule");
  raw.exec(
      "INSERT INTO activity_rule (match_value, category, billable) VALUES ('a','X',0), "
      "('b','X',7)");
  auto rules = store.rules().activityRules();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0], (ActivityRule{"a", "X", false, RuleSource::prior}));
  EXPECT_EQ(rules[1], (ActivityRule{"b", "X", true, RuleSource::prior}));
}

TEST(Rules, SuggestionsAskOnceAndKeepLatestTotalsWhilePending) {
  auto store = Store::inMemory();
  // Subjects are lower-cased, so the second call hits the same suggestion as the first. It
  // replaces total and sample, while the first call's kind stays.
  store->rules().upsertSuggestion("GitHub.com", SuggestionKind::domain, 900'000, "PR review", 100);
  store->rules().upsertSuggestion("github.com", SuggestionKind::repo, 600'000, "smaller", 200);
  store->rules().upsertSuggestion("ÜBUNG", SuggestionKind::app, 700'000, "x", 300);

  auto pending = store->rules().pendingSuggestions(20);
  // Pending suggestions come back largest total first: übung at 700000 before github.com at
  // 600000.
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].subject, "übung");
  EXPECT_EQ(pending[1].subject, "github.com");
  EXPECT_EQ(pending[1].totalMs, 600'000);  // replaced, not added
  EXPECT_EQ(pending[1].sample, "smaller");
  EXPECT_EQ(pending[1].kind, SuggestionKind::domain);  // kind stays

  // A dismissed suggestion stays out of the pending list even when a later upsert brings a larger
  // total. "Übung" still updates the pending übung to 800000.
  store->rules().setSuggestionStatus(pending[1].id, SuggestionStatus::dismissed, 400);
  store->rules().upsertSuggestion("GITHUB.COM", SuggestionKind::domain, 5'000'000, "again", 500);
  store->rules().upsertSuggestion("Übung", SuggestionKind::app, 800'000, "y", 600);
  pending = store->rules().pendingSuggestions(20);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].subject, "übung");
  EXPECT_EQ(pending[0].totalMs, 800'000);

  // Thirty more subjects with totals 0 to 29000 exceed the limit of 20. The result keeps übung
  // (800000) and then the largest of the new ones, starting at 29000.
  for (int i = 0; i < 30; ++i) {
    store->rules().upsertSuggestion("app" + std::to_string(i), SuggestionKind::app,
                                    int64_t{i} * 1000, "", 1);
  }
  pending = store->rules().pendingSuggestions(20);
  ASSERT_EQ(pending.size(), 20u);
  EXPECT_EQ(pending[0].subject, "übung");
  EXPECT_EQ(pending[1].totalMs, 29'000);
  for (size_t i = 1; i < pending.size(); ++i) {
    EXPECT_GE(pending[i - 1].totalMs, pending[i].totalMs);
    EXPECT_EQ(pending[i].status, SuggestionStatus::pending);
  }
}
