#include "core/Corrections.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace {

SynthFrame frame(const std::string& app, const std::string& window, std::string ocr = "") {
  SynthFrame f;
  f.signals = "app=\"" + app + "\" window=\"" + window + "\"";
  f.category = "work";
  f.ocr = std::move(ocr);
  return f;
}

}  // namespace

TEST(Corrections, SubjectWordOfASegment) {
  struct Case {
    std::string name;
    std::vector<SynthFrame> frames;
    std::string token;
    bool browser;
  };
  const std::vector<Case> cases = {
      {"a browser without a domain", {frame("Safari", "Start Page")}, "safari", true},
      {"a browser's site", {frame("Firefox", "Pull request · github.com")}, "github", false},
      {"site from the screen text",
       {frame("Google Chrome", "Docs", "see figma.com")},
       "figma",
       false},
      {"chrome without a domain is the app's first word",
       {frame("Google Chrome", "Docs")},
       "google",
       false},
      {"the last app named wins",
       {frame("Code", "a.rs"), frame("Slack", "#general")},
       "slack",
       false},
      {"no app", {frame("", "x")}, "", false},
  };
  for (const Case& c : cases) {
    const std::string token = Corrections::subjectToken(c.frames);
    EXPECT_EQ(token, c.token) << c.name;
    EXPECT_EQ(Corrections::isBrowserWord(token), c.browser) << c.name;
  }
}

TEST(Corrections, BillableFollowsTheCategory) {
  std::vector<Category> cats(3);
  cats[0].name = "Coding";
  cats[0].billableDefault = true;
  cats[1].name = "Away";
  cats[1].billableDefault = true;
  cats[1].isIdle = true;
  cats[2].name = "Admin";
  EXPECT_TRUE(Corrections::billableFor("Coding", cats));
  EXPECT_FALSE(Corrections::billableFor("Away", cats));
  EXPECT_FALSE(Corrections::billableFor("Admin", cats));
  EXPECT_TRUE(Corrections::billableFor("Nonexistent", cats));
  EXPECT_TRUE(Corrections::billableFor("coding", {cats[2]}));  // names match exactly
}

TEST(Corrections, EditableRulesInCodePointOrderWithoutSeededOnes) {
  const std::vector<ActivityRule> rules = {
      {"zoom", "Meetings", false, RuleSource::user},
      {"slack", "Comms", false, RuleSource::prior},
      {"Figma", "Design", true, RuleSource::learned},
      {"émail", "Comms", false, RuleSource::user},
      {"alpha", "Coding", true, RuleSource::user},
      {"beta", "Coding", true, ruleSourceFromDB("User")},
  };
  std::vector<std::string> order;
  for (const auto& r : Corrections::editableRules(rules)) order.push_back(r.matchValue);
  EXPECT_EQ(order, (std::vector<std::string>{"Figma", "alpha", "zoom", "émail"}));
}
