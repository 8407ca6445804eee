/*
 * Covers the synthesizer's small helpers with case tables. The helpers cut JSON from model text,
 * map a category name onto the configured ones, match a project by its terms and read a key from a
 * signals string. They also total segment time per category and keep a grapheme count while text
 * grows piece by piece. Each table row pairs an input with its expected output, and the input is
 * streamed on failure.
 */
#include <gtest/gtest.h>

#include "synthesis/SynthesizerHelpers.h"
#include "synthesis/SynthesizerText.h"
#include "text/Ascii.h"
#include "text/Unicode.h"

using namespace tavro;

// Braces inside string values and escaped quotes do not count toward balance, and text after the
// object is ignored. The last case shows that an ill-formed byte comes back replaced, so the
// result is valid UTF-8.
TEST(SynthesizerHelpers, ExtractJsonCutsTheFirstBalancedObject) {
  struct Case {
    std::string text;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"Here you go: {\"a\":1} ```", "{\"a\":1}"},
      {R"({"t":"a } brace","n":{"x":"\"}"}} trailing {"b":2})",
       R"({"t":"a } brace","n":{"x":"\"}"}})"},
      {"{", std::nullopt},
      {"no object at all", std::nullopt},
      // Only the first "{" is tried: an unclosed one hides a later complete object.
      {R"({"a":"x" {"b":1})", std::nullopt},
      {"{\"a\":\"\xFF\"}", "{\"a\":\"\xEF\xBF\xBD\"}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Synthesizer::extractJSON(c.text), c.expected) << c.text;
  }
}

// Names are trimmed and only ASCII letters are case-folded. Canonically equivalent spellings
// match, and an unknown name falls to the first non-idle category, or to the first category when
// all are idle. With no categories the lowered name is returned; the cases show "leisure" and
// "break" as not billable, blank input as "work", and other names as billable.
TEST(SynthesizerHelpers, NormalizeCategoryMapsOntoConfiguredCategories) {
  const std::vector<CatDesc> cats = {
      {"Break", "", false, true}, {"work", "", true, false}, {"Personal", "", false, false}};
  struct Case {
    std::string name;
    std::vector<CatDesc> cats;
    std::string expectedName;
    bool expectedBillable;
  };
  const std::vector<Case> cases = {
      {"  WORK \n", cats, "work", true},
      {"personal", cats, "Personal", false},
      // Only A to Z fold, so "Écriture" matches nothing: the first category that is not idle.
      {"Écriture", {{"écriture", "", false, false}, {"x", "", true, false}}, "écriture", false},
      {"unknown", cats, "work", true},
      // Canonically equivalent names are the same category, composed or decomposed.
      {"Cafe\u0301", {{"x", "", false, false}, {"Caf\u00e9", "", true, false}}, "Caf\u00e9", true},
      {"unknown", {{"Break", "", false, true}, {"Away", "", true, true}}, "Break", false},
      {"Leisure", {}, "leisure", false},
      {"Deep Work", {}, "deep work", true},
      {"  ", {}, "work", true},
      {"BREAK", {}, "break", false},
  };
  for (const Case& c : cases) {
    const auto [name, billable] = Synthesizer::normalizeCategory(c.name, c.cats);
    EXPECT_EQ(name, c.expectedName) << c.name;
    EXPECT_EQ(billable, c.expectedBillable) << c.name;
  }
  // Ascii::lower changes A to Z only, which is why "É" survives in the result.
  EXPECT_EQ(Ascii::lower("ÉCOLE Abc"), "École abc");
}

// Terms are comma-separated and trimmed, and empty terms are dropped, so " billing-api\t,," yields
// one term. A term must match as a whole word, where a hyphen counts as a boundary. The longest
// matching term wins.
TEST(SynthesizerHelpers, MatchProjectTakesTheLongestWholeWordTerm) {
  const std::vector<ProjDesc> projects = {
      {"Acme", "acme, ab"}, {"Api", "api"}, {"Billing", " billing-api\t,,"}, {"Other", "rest"}};
  struct Case {
    std::string text;
    std::optional<std::string> expected;
  };
  // "billing-api" beats "api" in the third case by length. The two-letter term "ab" matches
  // nothing even as a whole word.
  const std::vector<Case> cases = {
      {"open acme-portal now", "Acme"},
      {"open acmeportal now", std::nullopt},
      {"the API and billing-api", "Billing"},
      {"just api", "Api"},
      {"ab only", std::nullopt},
      {"ACME rest", "Acme"},  // equally long terms: the earlier project wins
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Synthesizer::matchProject(c.text, projects), c.expected) << c.text;
  }
}

TEST(SynthesizerHelpers, SignalValueReadsLikeTheEstimateRulesAndDropsEmptyValues) {
  // The escaped quote keeps window's value running, so the repo= inside it is not a key. The real
  // repo="" is empty and reads as absent.
  const std::string s = R"(app="Code" window="x\" repo=\"forged" repo="" idle="5s")";
  EXPECT_EQ(Synthesizer::signalValue(s, "app"), "Code");
  EXPECT_EQ(Synthesizer::signalValue(s, "repo"), std::nullopt);
  EXPECT_EQ(Synthesizer::signalValue(s, "idle"), "5s");
  // An unclosed quote gives no value.
  EXPECT_EQ(Synthesizer::signalValue("app=\"open", "app"), std::nullopt);
  EXPECT_EQ(Synthesizer::signalValue(s, "missing"), std::nullopt);
}

// Segments are summed per category and ordered by total, largest first. On equal totals, as a and
// b here at 600000 each, the category names decide.
TEST(SynthesizerHelpers, CategoryTotalsLargestFirstThenByName) {
  auto seg = [](std::string cat, int64_t ms) {
    SessionSegment s;
    s.category = std::move(cat);
    s.ms = ms;
    return s;
  };
  const auto totals = Synthesizer::categoryTotals(
      {seg("b", 600000), seg("a", 300000), seg("c", 1200000), seg("a", 300000)});
  const std::vector<CategoryTotal> expected = {{"c", 1200000}, {"a", 600000}, {"b", 600000}};
  EXPECT_EQ(totals, expected);
}

// After every append the running cluster count must equal a fresh count of the whole text. The
// cases split clusters across pieces: CR then LF, a letter then its combining accent, and regional
// indicators that pair in twos. Empty pieces appear too.
TEST(SynthesizerHelpers, GrowingTextCountsClustersAcrossItsPieces) {
  const std::string flagPart = "\xF0\x9F\x87\xA9";  // regional indicator D
  const std::vector<std::vector<std::string>> cases = {
      {"ab\r", "\ncd"},
      {"e", "\xCC\x81", "x"},  // a combining accent joins the e before it
      {"caf\xC3\xA9 \xE2\x80\xA6", "\r", "\n", "ok"},
      {flagPart, flagPart, flagPart, flagPart + flagPart + flagPart},
      {"", "a", ""},
  };
  for (const auto& pieces : cases) {
    Synthesizer::GrowingText g;
    std::string whole;
    for (const std::string& p : pieces) {
      g.append(p);
      whole += p;
      EXPECT_EQ(g.clusters(), Unicode::graphemeCount(whole)) << whole;
    }
    EXPECT_EQ(g.text(), whole);
  }
}
