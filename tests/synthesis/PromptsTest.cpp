#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "synthesis/FrameBuilder.h"
#include "synthesis/SynthesizerPrompts.h"

using namespace tavro;

namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TAVRO_FIXTURES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

SessionSegment previousSegment(std::string title, std::string category) {
  SessionSegment s;
  s.title = std::move(title);
  s.category = std::move(category);
  return s;
}

SynthFrame promptFrame(int64_t ts, std::string signals, std::string content, std::string ocr,
                       std::string description = "") {
  SynthFrame f;
  f.ts = ts;
  f.signals = std::move(signals);
  f.content = std::move(content);
  f.ocr = std::move(ocr);
  f.description = std::move(description);
  f.category = "work";
  return f;
}

std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(Prompts, SystemPromptIsExactToTheByte) {
  const std::vector<CatDesc> cats = {{"Client work", "Billable work for a client.", true, false},
                                     {"Break", "", false, true}};
  const std::vector<ProjDesc> projects = {{"Pelmora", "pelmora, web-app"}, {"Internal site", ""}};
  const std::vector<ActivityRule> rules = {{"youtube", "Personal", false, RuleSource::prior},
                                           {"figma", "Client work", true, RuleSource::user},
                                           {"netflix", "Personal", false, ruleSourceFromDB("User")},
                                           {"jira", "Admin", false, RuleSource::user}};
  EXPECT_EQ(Synthesizer::buildSystem({.cats = cats,
                                      .projects = projects,
                                      .rules = rules,
                                      .previous = {previousSegment("Fixed login", "Client work")},
                                      .profile = std::string("  Freelance designer")}),
            fixture("synthesis-system-full.txt"));
  for (const std::optional<std::string>& profile :
       {std::optional<std::string>(), std::optional<std::string>(" \n ")}) {
    EXPECT_EQ(Synthesizer::buildSystem({.rules = {rules[0]}, .profile = profile}),
              fixture("synthesis-system-bare.txt"));
  }
  EXPECT_EQ(std::string(Synthesizer::kRecapPrompt), fixture("recap-system.txt"));
}

TEST(Prompts, SystemPromptListsAreBounded) {
  std::vector<ActivityRule> rules;
  std::vector<ProjDesc> projects;
  std::vector<SessionSegment> previous;
  for (int k = 0; k < 31; ++k)
    rules.push_back({"rule" + std::to_string(k), "C", true, RuleSource::user});
  for (int k = 0; k < 25; ++k) projects.push_back({"P#" + std::to_string(k), ""});
  for (int k = 0; k < 13; ++k) previous.push_back(previousSegment("seg" + std::to_string(k), "C"));
  const std::string prompt =
      Synthesizer::buildSystem({.projects = projects, .rules = rules, .previous = previous});
  EXPECT_EQ(count(prompt, "\" \xE2\x86\x92 C"), 30u);
  EXPECT_EQ(count(prompt, "\n- P#"), 24u);
  EXPECT_EQ(count(prompt, "\n- seg"), 12u);
  EXPECT_EQ(prompt.find("rule30"), std::string::npos);
  EXPECT_EQ(prompt.find("P#24"), std::string::npos);
  EXPECT_EQ(prompt.find("seg12"), std::string::npos);
}

TEST(Prompts, UserPromptGivesOneLinePerFrame) {
  const std::vector<SynthFrame> frames = {
      promptFrame(0, "  app=\"Code\" window=\"a\" \n", "A", ""),
      promptFrame(4000, R"(app="Code" window="b")", "", " B \n"),
      promptFrame(9000, R"(app="Code" window="c")", "A", "B"),
      promptFrame(409000, R"(app="Mail" window="d")", " ", "\n", " label "),
      promptFrame(409999, R"(app="Mail" window="e")", "", ""),
      promptFrame(420000, R"(app="Notes" window="f")", "line1\nline2", ""),
  };
  EXPECT_EQ(Synthesizer::buildUserPrompt(frames, 430500), fixture("synthesis-user.txt"));
  EXPECT_EQ(Synthesizer::buildUserPrompt({}, 0), "");
  EXPECT_EQ(Synthesizer::buildUserPrompt({promptFrame(5000, "s", "c", "")}, 1000),
            "0 | 0s | s | c\n");
}

TEST(Prompts, ReplySchemaKeepsItsKeyOrder) {
  EXPECT_EQ(Synthesizer::sessionSummarySchema().dump(),
            R"({"type":"object","additionalProperties":false,"required":["narrative","segments"],)"
            R"("properties":{"narrative":{"type":"string"},"segments":{"type":"array","items":)"
            R"({"type":"object","additionalProperties":false,"required":["start","end","category",)"
            R"("title","detail","project"],"properties":{"start":{"type":"integer"},"end":)"
            R"({"type":"integer"},"category":{"type":"string"},"title":{"type":"string"},"detail":)"
            R"({"type":"string"},"project":{"type":["string","null"]}}}}}})");
}
