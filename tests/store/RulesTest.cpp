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

  store.upsertActivityRule("YouTube", "Break", false, "user", 10);
  EXPECT_EQ(raw.query("SELECT match_value, category, source, hits, updated_ms FROM activity_rule "
                      "WHERE match_value='youtube'"),
            (std::vector<std::string>{"youtube|Break|user|1|10"}));

  struct Case {
    std::string written;
    std::string again;
    std::string stored;
  };
  for (const auto& c : std::vector<Case>{{"ÉTÉ-Client", "été-client", "été-client"},
                                         {"STRASSE", "strasse", "strasse"},
                                         {"ΣΟΦΙΑ", "σοφια", "σοφια"}}) {
    store.upsertActivityRule(c.written, "Client work", true, "user", 20);
    store.upsertActivityRule(c.again, "Internal", false, "user", 30);
    EXPECT_EQ(raw.query("SELECT match_value, category, billable, hits FROM activity_rule WHERE "
                        "source='user' AND match_value='" +
                        c.stored + "'"),
              (std::vector<std::string>{c.stored + "|Internal|0|2"}))
        << c.written;
  }

  const auto before = store.activityRules().size();
  store.deleteActivityRule("ÉTÉ-CLIENT");
  store.deleteActivityRule("NETFLIX");
  store.deleteActivityRule("never-stored");
  EXPECT_EQ(store.activityRules().size(), before - 2);
  for (const auto& rule : store.activityRules()) {
    EXPECT_NE(rule.matchValue, "été-client");
    EXPECT_NE(rule.matchValue, "netflix");
  }
}

TEST(Rules, BillableReadsAnyNonZeroAsTrue) {
  TempDir dir;
  const std::string path = dir.file("tavro-raw.sqlite");
  Store store(path);
  RawSqlite raw(path);
  raw.exec("DELETE FROM activity_rule");
  raw.exec(
      "INSERT INTO activity_rule (match_value, category, billable) VALUES ('a','X',0), "
      "('b','X',7)");
  auto rules = store.activityRules();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0], (ActivityRule{"a", "X", false, "prior"}));
  EXPECT_EQ(rules[1], (ActivityRule{"b", "X", true, "prior"}));
}

TEST(Rules, SuggestionsAskOnceAndKeepLatestTotalsWhilePending) {
  auto store = Store::inMemory();
  store->upsertSuggestion("GitHub.com", "domain", 900'000, "PR review", 100);
  store->upsertSuggestion("github.com", "repo", 600'000, "smaller", 200);
  store->upsertSuggestion("ÜBUNG", "app", 700'000, "x", 300);

  auto pending = store->pendingSuggestions(20);
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].subject, "übung");
  EXPECT_EQ(pending[1].subject, "github.com");
  EXPECT_EQ(pending[1].totalMs, 600'000);  // replaced, not added
  EXPECT_EQ(pending[1].sample, "smaller");
  EXPECT_EQ(pending[1].kind, "domain");  // kind stays

  store->setSuggestionStatus(pending[1].id, "dismissed", 400);
  store->upsertSuggestion("GITHUB.COM", "domain", 5'000'000, "again", 500);
  store->upsertSuggestion("Übung", "app", 800'000, "y", 600);
  pending = store->pendingSuggestions(20);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].subject, "übung");
  EXPECT_EQ(pending[0].totalMs, 800'000);

  for (int i = 0; i < 30; ++i) {
    store->upsertSuggestion("app" + std::to_string(i), "app", i * 1000, "", 1);
  }
  pending = store->pendingSuggestions(20);
  ASSERT_EQ(pending.size(), 20u);
  EXPECT_EQ(pending[0].subject, "übung");
  EXPECT_EQ(pending[1].totalMs, 29'000);
  for (size_t i = 1; i < pending.size(); ++i) {
    EXPECT_GE(pending[i - 1].totalMs, pending[i].totalMs);
    EXPECT_EQ(pending[i].status, "pending");
  }
}
