#include <deque>

#include <gtest/gtest.h>

#include "synthesis/FrameBuilder.h"
#include "synthesis/SynthesizerPrompts.h"
#include "synthesis/SynthesizerRecap.h"
#include "synthesis/SynthesizerRollup.h"
#include "synthesis/SynthesizerSummary.h"

using namespace tavro;
using namespace tavro::testing;

namespace {

using Outcome = std::variant<ChatReply, ProviderError>;

// A model that answers from a script and remembers what it was asked.
struct ScriptedModel : ChatModel {
  struct Call {
    std::string system;
    std::string user;
    int64_t maxTokens;
    bool json;
    std::optional<nlohmann::ordered_json> schema;
  };
  std::deque<Outcome> replies;
  std::vector<Call> calls;

  [[nodiscard]] std::string model() const override { return "test-model"; }
  Outcome chat(const std::string& system, const std::string& user, int64_t maxTokens, bool json,
               const std::optional<nlohmann::ordered_json>& schema) override {
    calls.push_back({system, user, maxTokens, json, schema});
    Outcome next = replies.front();
    replies.pop_front();
    return next;
  }
};

Outcome reply(std::string content, std::optional<std::string> finish = std::nullopt) {
  return ChatReply{std::move(content), std::move(finish)};
}

const std::vector<CatDesc> kCats = {
    {"Client work", "", true, false}, {"Personal", "", false, false}, {"Break", "", false, true}};

// Frames of one editor window a minute apart.
std::vector<SynthFrame> minuteFrames(int count) {
  std::vector<SynthFrame> frames;
  for (int k = 0; k < count; ++k) frames.push_back(frame(k * kMin, "Code", "w", ""));
  return frames;
}

std::variant<SessionSummary, ProviderError> attempt(const std::vector<SynthFrame>& frames,
                                                    const std::string& content,
                                                    const std::vector<ProjDesc>& projects = {},
                                                    std::optional<std::string> finish = {}) {
  ScriptedModel m;
  m.replies.push_back(reply(content, std::move(finish)));
  return Synthesizer::tryLLM({.frames = frames,
                              .toMs = static_cast<int64_t>(frames.size()) * kMin,
                              .cats = kCats,
                              .projects = projects},
                             m, {.model = "test-model", .useSchema = true});
}

std::string failureOf(const std::variant<SessionSummary, ProviderError>& r) {
  const auto* e = std::get_if<ProviderError>(&r);
  return e ? e->rawMessage() : std::string("<summary>");
}

}  // namespace

TEST(ModelSummary, RepliesAreReadLenientlyButTypesAreStrict) {
  const auto frames = minuteFrames(3);
  struct Case {
    std::string content;
    std::string failure;  // empty: the reply is readable
  };
  const std::vector<Case> cases = {
      {R"(Sure! {"narrative":"ok","segments":[{"start":0,"end":2,"category":"Client work"}]} bye)",
       ""},
      {R"({"narrative":null,"segments":[{"start":null,"title":null,"project":null}],"x":[1]})", ""},
      {R"({"narrative":5,"segments":[]})",
       "parse failed (finish=?): \"narrative\" is not a string"},
      {R"({"segments":{"start":0}})", "parse failed (finish=?): \"segments\" is not a list"},
      {R"({"segments":[1]})", "parse failed (finish=?): a segment is not an object"},
      {R"({"segments":[{"start":"0"}]})", "parse failed (finish=?): \"start\" is not an integer"},
      {R"({"segments":[{"end":1.5}]})", "parse failed (finish=?): \"end\" is not an integer"},
      {R"({"segments":[{"title":["a"]}]})", "parse failed (finish=?): \"title\" is not a string"},
      {R"({"segments":[{"project":7}]})", "parse failed (finish=?): \"project\" is not a string"},
      {R"({"segments":[{"start":0,}]})", "parse failed (finish=?): the reply is not a JSON object"},
      {"{}", "synthesis returned no segments"},
      {R"({"segments":[]})", "synthesis returned no segments"},
      {"", "no json object in synthesis reply (finish=?; empty reply)"},
      {"I cannot", "no json object in synthesis reply (finish=?; 8 chars, no closing brace)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf(attempt(frames, c.content)), c.failure.empty() ? "<summary>" : c.failure)
        << c.content;
  }
  EXPECT_EQ(failureOf(attempt(frames, "{", {}, "length")),
            "no json object in synthesis reply (finish=length; 1 chars, no closing brace)");
}

TEST(ModelSummary, SegmentsFollowTheFrameIndexesAndRepliesTexts) {
  auto frames = minuteFrames(5);
  frames[3].signals = signalsOf("Code", "w", "web-app");
  frames[4].signals = signalsOf("Code", "w", "docs");
  const std::string content = R"({"narrative":"You shipped \u2014 fast.","segments":[
      {"start":2,"end":0,"category":" personal ","title":"Fixed the \u2014 bug \u2013 now","detail":"d\u2014","project":"null"},
      {"start":-4,"end":1,"category":"client WORK","project":""},
      {"start":3,"end":99,"category":"nothing like it"}]})";
  const auto result = attempt(frames, content);
  ASSERT_TRUE(std::holds_alternative<SessionSummary>(result)) << failureOf(result);
  const auto& s = std::get<SessionSummary>(result);
  EXPECT_EQ(s.narrative, "You shipped - fast.");
  EXPECT_EQ(s.model, "test-model");
  ASSERT_EQ(s.segments.size(), 3u);
  // {"start":2,"end":0} is frame 2 alone.
  EXPECT_EQ(s.segments[0].startMs, 2 * kMin);
  EXPECT_EQ(s.segments[0].ms, kMin);
  EXPECT_EQ(s.segments[0].category, "Personal");
  EXPECT_FALSE(s.segments[0].billable);
  EXPECT_EQ(s.segments[0].title, "Fixed the - bug \xE2\x80\x93 now");
  EXPECT_EQ(s.segments[0].detail, "d-");
  EXPECT_FALSE(s.segments[0].project);
  // Clamped to frames 0 to 1 (frame 2 is already counted).
  EXPECT_EQ(s.segments[1].startMs, 0);
  EXPECT_EQ(s.segments[1].ms, 2 * kMin);
  EXPECT_EQ(s.segments[1].category, "Client work");
  EXPECT_TRUE(s.segments[1].billable);
  // An unknown category is the first category that is not idle; the first repo wins.
  EXPECT_EQ(s.segments[2].category, "Client work");
  EXPECT_EQ(s.segments[2].project, "web-app");
  EXPECT_EQ(s.totalMs, 5 * kMin);
  EXPECT_FALSE(s.segments[2].needsReview);
}

TEST(ModelSummary, ProjectsComeFromTheReplyThenHintsThenRepository) {
  auto frames = minuteFrames(1);
  frames[0].signals = signalsOf("Firefox", "acme-portal", "web-app");
  const std::vector<ProjDesc> projects = {{"Acme", "acme"}};
  auto projectOf = [&](const std::string& replyProject) {
    const auto r = attempt(frames, R"({"segments":[{"project":)" + replyProject + "}]}", projects);
    return std::get<SessionSummary>(r).segments.at(0).project;
  };
  EXPECT_EQ(projectOf("\"Globex\""), "Globex");
  EXPECT_EQ(projectOf("\"null\""), "Acme");
  EXPECT_EQ(projectOf("\"\""), "Acme");
  EXPECT_EQ(projectOf("null"), "Acme");
  frames[0].signals = signalsOf("Firefox", "acmeportal", "web-app");
  EXPECT_EQ(projectOf("null"), "web-app");
}

TEST(ModelSummary, IdleFramesDecideOnlyWhenTheyHoldMoreThanHalf) {
  auto framesWith = [](int64_t workMs, int64_t idleMs) {
    std::vector<SynthFrame> f = {frame(0, "Code", "w"), frame(workMs, "Code", "w", "", "idle")};
    return std::pair(f, workMs + idleMs);
  };
  for (const auto& [workMs, category] :
       std::vector<std::pair<int64_t, std::string>>{{60000, "Client work"}, {59000, "Break"}}) {
    const auto [frames, toMs] = framesWith(workMs, 60000);
    ScriptedModel m;
    m.replies.push_back(reply(R"({"segments":[{"start":0,"end":1,"category":"Client work"}]})"));
    const auto r =
        Synthesizer::tryLLM({.frames = frames, .toMs = toMs, .cats = kCats}, m, {.model = "m"});
    EXPECT_EQ(std::get<SessionSummary>(r).segments.at(0).category, category) << workMs;
  }
  // No dwell at all: the model's category stands.
  const std::vector<SynthFrame> same = {frame(0, "Code", "w", "", "idle")};
  ScriptedModel m;
  m.replies.push_back(reply(R"({"segments":[{"category":"Personal"}]})"));
  const auto r = Synthesizer::tryLLM({.frames = same, .toMs = 0, .cats = kCats}, m, {.model = "m"});
  EXPECT_EQ(std::get<SessionSummary>(r).segments.at(0).category, "Personal");
}

TEST(ModelSummary, OverlappingOrRepeatedRangesCountEachFrameOnce) {
  const auto frames = minuteFrames(4);
  const auto r = attempt(frames, R"({"segments":[
      {"start":0,"end":2,"category":"Client work"},
      {"start":1,"end":2,"category":"Personal"},
      {"start":0,"end":3,"category":"Personal"}]})");
  const auto& s = std::get<SessionSummary>(r);
  // The second entry claims nothing and is dropped; the third keeps frame 3 only.
  ASSERT_EQ(s.segments.size(), 2u);
  EXPECT_EQ(s.segments[0].ms, 3 * kMin);
  EXPECT_EQ(s.segments[1].startMs, 3 * kMin);
  EXPECT_EQ(s.segments[1].ms, kMin);
  EXPECT_EQ(s.totalMs, 4 * kMin);

  EXPECT_EQ(failureOf(attempt(frames, R"({"segments":[{"start":0,"end":3},{"start":2,"end":2}]})")),
            "<summary>");
}

TEST(ModelSummary, ConsolidationMergesAdjacentEqualSegments) {
  auto seg = [](int64_t start, int64_t end, std::string cat, std::optional<std::string> project) {
    SessionSegment s;
    s.startMs = start;
    s.endMs = end;
    s.ms = end - start;
    s.category = std::move(cat);
    s.project = std::move(project);
    s.title = "t" + std::to_string(start);
    return s;
  };
  const auto merged =
      Synthesizer::consolidate({seg(0, 2 * kMin, "A", "p"), seg(2 * kMin, 4 * kMin, "A", "p"),
                                seg(4 * kMin, 5 * kMin, "A", std::nullopt)});
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].startMs, 0);
  EXPECT_EQ(merged[0].endMs, 4 * kMin);
  EXPECT_EQ(merged[0].ms, 4 * kMin);
  EXPECT_EQ(merged[0].title, "t0");

  // A later stretch merged with an earlier one keeps the later end.
  const auto outOfOrder =
      Synthesizer::consolidate({seg(10 * kMin, 12 * kMin, "A", {}), seg(0, 2 * kMin, "A", {})});
  ASSERT_EQ(outOfOrder.size(), 1u);
  EXPECT_EQ(outOfOrder[0].startMs, 10 * kMin);
  EXPECT_EQ(outOfOrder[0].endMs, 12 * kMin);
  EXPECT_EQ(outOfOrder[0].ms, 4 * kMin);
}

TEST(ModelSummary, FallsBackFromStrictToPlainToTheLocalRollup) {
  const auto frames = minuteFrames(3);
  const std::string good =
      R"({"narrative":"n","segments":[{"start":0,"end":2,"category":"Client work"}]})";
  const std::vector<ActivityRule> rules = {{"code", "Personal", false, RuleSource::user}};
  auto summarize = [&](ScriptedModel& m) {
    return Synthesizer::summarizeSession(
        {.frames = frames, .toMs = 3 * kMin, .pending = 7, .cats = kCats, .rules = rules}, &m);
  };

  ScriptedModel strictOk;
  strictOk.replies = {reply(good)};
  SessionSummary s = summarize(strictOk);
  ASSERT_EQ(strictOk.calls.size(), 1u);
  EXPECT_TRUE(strictOk.calls[0].schema);
  EXPECT_TRUE(strictOk.calls[0].json);
  EXPECT_EQ(strictOk.calls[0].maxTokens, 8192);
  EXPECT_EQ(s.model, "test-model");
  // The user's rule wins over the model's category.
  EXPECT_EQ(s.segments.at(0).category, "Personal");
  EXPECT_EQ(s.pending, 7);

  ScriptedModel plainOk;
  plainOk.replies = {ProviderError::httpError("HTTP status 500"), reply(good)};
  s = summarize(plainOk);
  ASSERT_EQ(plainOk.calls.size(), 2u);
  EXPECT_FALSE(plainOk.calls[1].schema);
  EXPECT_TRUE(plainOk.calls[1].json);
  EXPECT_FALSE(s.degraded);
  EXPECT_FALSE(s.error);

  ScriptedModel bothFail;
  bothFail.replies = {ProviderError::httpError("HTTP status 429"), reply("{\"narrative\":5}")};
  s = summarize(bothFail);
  EXPECT_EQ(bothFail.calls.size(), 2u);
  SessionSummary local = Synthesizer::localRollup(
      {.frames = frames, .toMs = 3 * kMin, .pending = 7, .cats = kCats, .rules = rules});
  local.degraded = true;
  local.error = "AI provider is rate-limiting. Try again in a moment.";
  local.errorCode = "rate_limited";
  EXPECT_EQ(s, local);

  struct Case {
    Outcome first;
    std::string code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {reply("{", "length"), "unreadable_truncated",
       "The AI ran out of room before finishing the summary. Showing the local rollup instead."},
      {reply(""), "unreadable_empty",
       "The AI returned an empty response. Showing the local rollup instead."},
      {reply("{}"), "no_segments", "AI summary unavailable. Showing the local rollup instead."},
      {ProviderError::offline(), "offline",
       "AI summary unavailable. Showing the local rollup instead."},
  };
  for (const Case& c : cases) {
    ScriptedModel m;
    m.replies = {c.first, ProviderError::requestFailed("timed out")};
    s = summarize(m);
    EXPECT_TRUE(s.degraded);
    EXPECT_EQ(s.model, "local");
    EXPECT_EQ(s.errorCode, c.code);
    EXPECT_EQ(s.error, c.message);
  }
}

TEST(ModelSummary, EmptySpansAndMissingModelsNeedNoRequest) {
  ScriptedModel m;
  EXPECT_EQ(
      Synthesizer::summarizeSession({.fromMs = 5, .toMs = 9, .pending = 2, .cats = kCats}, &m),
      SessionSummary::empty(5, 9, 2));
  EXPECT_TRUE(m.calls.empty());
  const auto frames = minuteFrames(2);
  EXPECT_EQ(
      Synthesizer::summarizeSession({.frames = frames, .toMs = 2 * kMin, .cats = kCats}, nullptr),
      Synthesizer::localRollup({.frames = frames, .toMs = 2 * kMin, .cats = kCats}));
  EXPECT_EQ(Synthesizer::recap({}, 0, &m), Recap{});
  EXPECT_EQ(Synthesizer::recap(frames, 0, nullptr), Recap{});
  EXPECT_TRUE(m.calls.empty());
}

TEST(Recap, RepliesAreReadLenientlyAndNeverFail) {
  const auto frames = minuteFrames(2);
  struct Case {
    Outcome reply;
    Recap expected;
  };
  const std::string dash = "\xE2\x80\x94";
  const std::vector<Case> cases = {
      {reply(R"(Here: {"done":["Shipped the invoice export.","   "],"next":null} thanks)"),
       {{"Shipped the invoice export."}, std::nullopt}},
      {reply(R"({"done":[],"next":"null"})"), {}},
      {reply(R"({"done":["  Wrote the brief )" + dash + R"( v2 "],"next":" Send it )" + dash +
             " today \"}"),
       {{"  Wrote the brief - v2 "}, " Send it - today "}},
      {reply(R"({"done":"one thing"})"), {}},
      {reply(R"({"done":[1]})"), {}},
      {reply(R"({"next":5})"), {}},
      {reply("no object"), {}},
      {reply(R"({"done":["a","b","c","d","e","f","g","h"]})"),
       {{"a", "b", "c", "d", "e", "f", "g", "h"}, std::nullopt}},
      {reply(R"({"next":"Finish the deck"})"), {{}, "Finish the deck"}},
      {ProviderError::httpError("HTTP status 500"), {}},
  };
  for (const Case& c : cases) {
    ScriptedModel m;
    m.replies = {c.reply};
    EXPECT_EQ(Synthesizer::recap(frames, 2 * kMin, &m), c.expected);
    ASSERT_EQ(m.calls.size(), 1u);
    EXPECT_EQ(m.calls[0].system, Synthesizer::kRecapPrompt);
    EXPECT_EQ(m.calls[0].user, Synthesizer::buildUserPrompt(frames, 2 * kMin));
    EXPECT_TRUE(m.calls[0].json);
    EXPECT_FALSE(m.calls[0].schema);
    EXPECT_EQ(m.calls[0].maxTokens, 8192);
  }
}
