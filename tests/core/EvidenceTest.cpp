#include "core/Evidence.h"

#include <gtest/gtest.h>

using namespace tavro;

namespace {

SynthFrame frame(int64_t ts, std::string signals, std::string ocr = "", std::string content = "") {
  SynthFrame f;
  f.ts = ts;
  f.signals = std::move(signals);
  f.category = "work";
  f.ocr = std::move(ocr);
  f.content = std::move(content);
  return f;
}

std::vector<std::string> windows(const std::vector<Evidence::Pick>& picks) {
  std::vector<std::string> out;
  for (const auto& p : picks) out.push_back(p.window);
  return out;
}

ActivityRule userRule(std::string match, std::string category) {
  return {std::move(match), std::move(category), true, RuleSource::user};
}

}  // namespace

TEST(Evidence, FirstFrameOfEachWindowInTimeOrderAtMostSix) {
  std::vector<SynthFrame> frames = {
      frame(1, R"(app="Code" window="main.rs")", "fn main"),
      frame(2, R"(app="Code" window="MAIN.RS")", "later"),  // same label in another case
      frame(3, R"(app="Slack" window="")", "no title"),     // empty label: not listed
      frame(4, R"(app="Slack")", "only the app"),           // no window key: the app
      frame(5, R"(app="Term" window="unterminated)", "x"),  // no closing quote: the app
      frame(6, R"(app="Code" window="main.rs")", "again"),
  };
  for (int k = 0; k < 8; ++k) {
    frames.push_back(frame(10 + k, R"(app="A" window="w)" + std::to_string(k) + "\""));
  }
  const auto picks = Evidence::pickFrames(frames);
  EXPECT_EQ(windows(picks),
            (std::vector<std::string>{"main.rs", "Slack", "Term", "w0", "w1", "w2"}));
  EXPECT_EQ(picks[0].ts, 1);
  EXPECT_EQ(picks[0].excerpt, "fn main");
}

TEST(Evidence, ExcerptIsScreenTextElseFocusedTextCollapsedRedactedAndCut) {
  const std::string longText(300, 'a');
  const auto picks = Evidence::pickFrames({
      frame(1, R"(window="a")", "  key\n sk-live-abcdefghijklmnopqrstuvwxyz123456  \t end ",
            "ignored"),
      frame(2, R"(window="b")", "", "focused\ttext"),
      frame(3, R"(window="c")"),
      frame(4, R"(window="d")", longText.substr(0, 100) + " " + longText),
  });
  ASSERT_EQ(picks.size(), 4u);
  EXPECT_EQ(picks[0].excerpt, "key [redacted] end");
  EXPECT_EQ(picks[1].excerpt, "focused text");
  EXPECT_EQ(picks[2].excerpt, "");
  EXPECT_EQ(picks[3].excerpt, longText.substr(0, 100) + " " + longText.substr(0, 39));
}

TEST(Evidence, WhoDecided) {
  const std::vector<SynthFrame> frames = {frame(1, R"(app="Figma" window="Logo")", "canvas")};
  SessionSegment seg;
  seg.category = "Design";
  struct Case {
    std::string name;
    std::vector<ActivityRule> rules;
    bool review;
    std::string model;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"the user's rule gives the category", {userRule("figma", "Design")}, true, "m", "you"},
      {"a rule for another category", {userRule("figma", "Meetings")}, false, "m", "AI"},
      {"another category, under review", {userRule("figma", "Meetings")}, true, "m", "measured"},
      {"a prior rule never counts",
       {{"figma", "Design", true, RuleSource::prior}},
       false,
       "m",
       "AI"},
      {"local rollup", {}, false, "local", "measured"},
      {"empty summary", {}, false, "", "measured"},
      {"model", {}, false, "google/gemini", "AI"},
  };
  for (const Case& c : cases) {
    seg.needsReview = c.review;
    EXPECT_EQ(Evidence::decider(seg, c.model, frames, c.rules), c.expected) << c.name;
  }
  EXPECT_EQ(Evidence::decider(seg, "local", {}, {userRule("figma", "Design")}), "measured");
}
