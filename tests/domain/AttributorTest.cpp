/*
 * Tests Attributor's first matching tier and how it reads reply lines. tier0Match compares one
 * window (application name, optional title, optional repository) with each project's hints. It
 * returns the project with the highest confidence, or the first one when confidences are equal,
 * and lists every matching hint as evidence. The rows pin a repository match at 0.97, an
 * application match at 0.95 and a keyword-only match at 0.85, and fix the case folding and Unicode
 * comparison used. repoHintMatches compares the last folder of a hint path. firstUInt and
 * parseBatchLine pull numbers out of reply lines.
 */
#include "domain/Attributor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tavro;

namespace {

// Only id and hints affect matching. The client, currency and a name built from the id fill the
// rest.
Project project(std::optional<int64_t> id, Hints hints) {
  Project p;
  p.id = id;
  p.clientId = 1;
  p.name = "p" + std::to_string(id.value_or(0));
  p.currency = "USD";
  p.hints = std::move(hints);
  return p;
}

// Hints is positional: the first field holds applications, the third keywords and the fourth
// repositories, and these helpers leave the others empty.
Hints apps(std::vector<std::string> v) { return Hints{std::move(v), {}, {}, {}}; }
Hints keywords(std::vector<std::string> v) { return Hints{{}, {}, std::move(v), {}}; }
Hints repos(std::vector<std::string> v) { return Hints{{}, {}, {}, std::move(v)}; }

}  // namespace

TEST(Attributor, StrongestHintWinsAndEarlierProjectKeepsTies) {
  struct Case {
    std::string name;
    std::string app;
    std::optional<std::string> title, repo;
    std::vector<Project> projects;
    std::optional<Attribution> expected;
  };
  // Matching ignores case using full Unicode folding: the Kelvin sign folds to k, and İ lowers to
  // i plus a combining dot, so only the second project matches it. Keywords are found inside the
  // title or the app name, need more than two bytes, and keep their spaces. A composed É matches
  // an e followed by a combining accent. An application hint must equal the whole name.
  const std::vector<Case> cases = {
      {"empty list", "Code", "x", "api", {}, std::nullopt},
      {"no id never matches",
       "Code",
       std::nullopt,
       std::nullopt,
       {project(std::nullopt, apps({"Code"}))},
       std::nullopt},
      {"repository beats an earlier application match",
       "Code",
       std::nullopt,
       "api",
       {project(1, apps({"code"})), project(2, repos({"~/work/api"}))},
       Attribution{2, 0.97, {"repo:~/work/api"}}},
      {"equal confidence keeps the first",
       "Code",
       std::nullopt,
       std::nullopt,
       {project(1, apps({"CODE"})), project(2, apps({"Code"}))},
       Attribution{1, 0.95, {"app:CODE"}}},
      {"application hint matches only the whole name",
       "Visual Studio Code",
       std::nullopt,
       std::nullopt,
       {project(1, apps({"Code"}))},
       std::nullopt},
      {"every matching hint is evidence, in step order",
       "Slack",
       "Payroll report for ACME",
       std::nullopt,
       {project(3, Hints{{"slack"}, {"acme"}, {"pay", "ui", "nothing"}, {}})},
       Attribution{3, 0.95, {"app:slack", "keyword:pay", "keyword:acme"}}},
      {"keyword of two bytes never matches",
       "Figma",
       "ui kit",
       std::nullopt,
       {project(1, keywords({"ui", " ui "}))},
       std::nullopt},
      {"keyword with spaces needs them in the haystack",
       "Notes",
       "the api docs",
       std::nullopt,
       {project(1, keywords({" api "}))},
       Attribution{1, 0.85, {"keyword: api "}}},
      {"keyword spaces absent in the title",
       "Notes",
       "rapid",
       std::nullopt,
       {project(1, keywords({" api "}))},
       std::nullopt},
      {"keyword matches in the app name too",
       "Acme Tool",
       std::nullopt,
       std::nullopt,
       {project(1, keywords({"acme"}))},
       Attribution{1, 0.85, {"keyword:acme"}}},
      {"canonically equivalent keyword",
       "Notes",
       "Caf\u00C9 plans",
       std::nullopt,
       {project(1, keywords({"cafe\u0301"}))},
       Attribution{1, 0.85, {"keyword:cafe\u0301"}}},
      {"Kelvin sign folds to k",
       "\u212Aitty",
       std::nullopt,
       std::nullopt,
       {project(1, apps({"kitty"}))},
       Attribution{1, 0.95, {"app:kitty"}}},
      {"dotted capital I lowers with its dot",
       "\u0130stanbul",
       std::nullopt,
       std::nullopt,
       {project(1, apps({"istanbul"})), project(2, apps({"i\u0307stanbul"}))},
       Attribution{2, 0.95, {"app:i\u0307stanbul"}}},
  };
  // Each row's name is attached to its failure.
  for (const Case& c : cases) {
    const std::optional<std::string> repoLower = c.repo;
    EXPECT_EQ(Attributor::tier0Match(c.app, c.title, repoLower, c.projects), c.expected) << c.name;
  }
}

// A hint is trimmed of whitespace, including a no-break space and a newline, and of trailing
// separators of either kind. Its last folder is then compared ignoring case. "///", "\\/" and ""
// have no folder, and "api/src" ends in src.
TEST(Attributor, RepositoryHintsNameTheLastFolder) {
  struct Case {
    std::string hint;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"~/work/Api/", true},     {"C:\\code\\api", true}, {" api ", true}, {"api\u00A0\n", true},
      {"~/work/api-old", false}, {"///", false},          {"", false},     {"\\/", false},
      {"api/src", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Attributor::repoHintMatches(c.hint, "api"), c.matches) << c.hint;
  // Exact equality: a decomposed spelling of the same name is another name.
  EXPECT_TRUE(Attributor::repoHintMatches("~/work/Caf\u00C9", "caf\u00E9"));
  EXPECT_FALSE(Attributor::repoHintMatches("~/work/cafe\u0301", "caf\u00E9"));
  // tier0Match applies the same exact comparison to a decomposed repository name.
  EXPECT_EQ(Attributor::tier0Match("Code", std::nullopt, "Cafe\u0301",
                                   {project(1, repos({"caf\u00E9"}))}),
            std::nullopt);
}

TEST(Attributor, ReadsReplyLines) {
  // Returns the first run of ASCII digits. A run too large for int64 gives nullopt instead of
  // moving on to a later number, while INT64_MAX itself still fits.
  EXPECT_EQ(Attributor::firstUInt("a12b34"), 12);
  EXPECT_EQ(Attributor::firstUInt("none"), std::nullopt);
  EXPECT_EQ(Attributor::firstUInt("99999999999999999999 then 5"), std::nullopt);
  EXPECT_EQ(Attributor::firstUInt("9223372036854775807"), INT64_MAX);
  // The Arabic-Indic digit is skipped, so the first ASCII run, 4, is taken.
  EXPECT_EQ(Attributor::firstUInt("\u0663 arabic three, then 4"), 4);  // ASCII digits only

  // Only pairs whose second number is in this set are accepted, which is why "3: 13" fails.
  const std::unordered_set<int64_t> valid = {12, 30};
  struct Case {
    std::string line;
    std::optional<std::pair<int64_t, int64_t>> expected;
  };
  // A line must begin with a number, a colon and a number. "12:30 review: 7" therefore gives (12,
  // 30), while an arrow, a leading word or "none" gives nothing.
  const std::vector<Case> cases = {
      {"3: 12", std::pair<int64_t, int64_t>{3, 12}},
      {"#3 -> 12", std::nullopt},
      {"3: none", std::nullopt},
      {"12:30 review: 7", std::pair<int64_t, int64_t>{12, 30}},
      {"3: 13", std::nullopt},
      {"activity: 12", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Attributor::parseBatchLine(c.line, valid), c.expected) << c.line;
}
