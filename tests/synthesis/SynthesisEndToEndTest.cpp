/*
 * Runs the synthesis path end to end. An in-memory store is filled with nine screenshot frames,
 * and those frames are read back through framesForSynthesis. They go, together with the store's
 * categories and activity rules and two projects, into Synthesizer::summarizeSession or
 * Synthesizer::recap. With a null provider the summary is built locally. With a Provider aimed at
 * ChatEndpoint, a local HTTP server that replays fixed answers, the tests check three things: the
 * parsed reply, the exact request bodies the provider sent, and the entries the shared NetworkLog
 * recorded. A failing endpoint shows the second, plainer request and the degraded local fallback.
 */
#include <fstream>
#include <mutex>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "store/Store.h"
#include "support/LoopbackServer.h"
#include "synthesis/FrameBuilder.h"
#include "synthesis/NetworkLog.h"
#include "synthesis/Provider.h"
#include "synthesis/SynthesizerPrompts.h"
#include "synthesis/SynthesizerRecap.h"
#include "synthesis/SynthesizerSummary.h"

using namespace tavro;
using namespace tavro::testing;
using testsupport::LoopbackServer;

namespace {

// Start of the synthesis window in milliseconds; every frame time and toMs_ is an offset from it
// in whole kMin steps.
constexpr int64_t kFrom = 1765695600000;

std::string fixture(const std::string& name) {
  // Binary mode keeps the fixture's bytes as they are, so the reply body served is exactly the
  // file.
  std::ifstream in(std::string(TAVRO_FIXTURES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A morning in a real store: six minutes in the editor on pelmora-api, three in chat.
class SynthesisEndToEnd : public ::testing::Test {
 protected:
  // Frames 0 to 5 are editor frames on pelmora-api and 6 to 8 are chat frames, one per minute. The
  // tests therefore expect one 6-minute segment and one 3-minute segment, in that order.
  void SetUp() override {
    store_ = Store::inMemory();
    ASSERT_TRUE(store_);
    for (int k = 0; k < 9; ++k) {
      const bool editor = k < 6;
      const std::string signals =
          editor ? signalsOf("Code", "billing.rs - pelmora-api", "pelmora-api", "2s")
                 : signalsOf("Slack", "#client-acme", "", "4s");
      // Frame k is captured at kFrom + k minutes; a non-positive id means the insert failed, and
      // every later check would be meaningless.
      const int64_t id = store_->frames().insertScreenshot(
          kFrom + k * kMin, "s" + std::to_string(k) + ".png", signals, std::nullopt);
      ASSERT_GT(id, 0);
      // Each frame gets an estimate 1000 ms after its capture: category "work", plus a title and
      // detail that the local summary reuses as segment titles.
      store_->frames().markFrameEstimated(
          id, std::string("work"), std::string(editor ? "Editing billing.rs" : "Chat with Acme"),
          std::string(editor ? "fn round_total" : "invoice question"), kFrom + k * kMin + 1000);
    }
    // toMs_ is set by its member initializer before SetUp runs, so the window here is already
    // kFrom to kFrom + 9 minutes.
    frames_ = store_->frames().framesForSynthesis(kFrom, toMs_);
    // The catalog's categories are copied as name, details, billable default and idle flag, the
    // shape the synthesizer takes.
    for (const Category& c : store_->catalog().listCategories()) {
      cats_.push_back({c.name, c.details, c.billableDefault, c.isIdle});
    }
    rules_ = store_->rules().activityRules();
    // Each project pairs a display name with its match terms: "pelmora-api" is found in the editor
    // frames' window and repo, and "acme" in the chat channel name.
    projects_ = {{"Pelmora", "pelmora-api"}, {"Acme", "acme"}};
  }

  // Every test builds its input from the same fixture state; only the pending count varies, and
  // the model test checks that it comes back in the summary.
  [[nodiscard]] SynthesisInput input(int64_t pending) const {
    return {.frames = frames_,
            .fromMs = kFrom,
            .toMs = toMs_,
            .pending = pending,
            .cats = cats_,
            .projects = projects_,
            .rules = rules_};
  }

  std::unique_ptr<Store> store_;
  // The window ends right after the ninth frame, so the summaries total exactly 9 * kMin.
  int64_t toMs_ = kFrom + 9 * kMin;
  std::vector<SynthFrame> frames_;
  std::vector<CatDesc> cats_;
  std::vector<ActivityRule> rules_;
  std::vector<ProjDesc> projects_;
};

// An OpenAI-style endpoint on 127.0.0.1 that answers with fixed statuses and bodies in turn
// and keeps the request bodies.
class ChatEndpoint {
 public:
  // Answers are served by request order: request n gets answers_[min(n, size) - 1]. With two
  // answers, the third and later requests all get the second one.
  explicit ChatEndpoint(std::vector<std::pair<int, std::string>> answers)
      : answers_(std::move(answers)) {
    server_.server().Post(
        "/v1/chat/completions", [this](const httplib::Request& req, httplib::Response& res) {
          // The handler runs on the server's thread while the test calls bodies(), so both sides
          // take the same mutex.
          std::lock_guard lock(mutex_);
          bodies_.push_back(nlohmann::json::parse(req.body));
          // bodies_ already holds this request, so its size is at least 1 and the index never goes
          // below 0.
          const auto& [status, body] = answers_[std::min(bodies_.size(), answers_.size()) - 1];
          res.status = status;
          res.set_content(body, "application/json");
        });
    // The route is registered before start so the first request cannot arrive unhandled.
    server_.start();
  }
  // The base URL carries the /v1 prefix; the provider's requests therefore land on
  // /v1/chat/completions, the path the log entries report.
  [[nodiscard]] std::string base() const { return server_.url("/v1"); }
  // Returns a copy taken under the lock, so the caller can read it while the server keeps running.
  std::vector<nlohmann::json> bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }

 private:
  LoopbackServer server_;
  std::vector<std::pair<int, std::string>> answers_;
  std::mutex mutex_;
  std::vector<nlohmann::json> bodies_;
};

// The feature name "synthesis" is what NetworkLog records for each request, and a test checks it.
ProviderConfig configFor(const std::string& base) {
  ProviderConfig c;
  c.baseURL = base;
  c.apiKey = "test-key";
  c.model = "test-model";
  c.feature = "synthesis";
  return c;
}

}  // namespace

// With no provider the summary is built locally: segment titles come from the stored estimates and
// projects from the project terms. The narrative rolls all nine minutes into a single category
// total even though there are two segments.
TEST_F(SynthesisEndToEnd, StoredFramesBecomeALocalSummary) {
  ASSERT_EQ(frames_.size(), 9u);
  const SessionSummary s = Synthesizer::summarizeSession(input(0), nullptr);
  EXPECT_EQ(s.model, "local");
  EXPECT_FALSE(s.degraded);
  ASSERT_EQ(s.segments.size(), 2u);
  EXPECT_EQ(s.segments[0].title, "Editing billing.rs");
  EXPECT_EQ(s.segments[0].project, "Pelmora");
  EXPECT_EQ(s.segments[0].ms, 6 * kMin);
  EXPECT_EQ(s.segments[1].title, "Chat with Acme");
  EXPECT_EQ(s.segments[1].project, "Acme");
  EXPECT_EQ(s.totalMs, 9 * kMin);
  EXPECT_EQ(s.narrative, "Local summary of 9 frames over ~9 min: Client work 9m.");
}

// The fixture reply decides the narrative and categories. Segment durations still come from the
// frames: 6 minutes for Pelmora.
TEST_F(SynthesisEndToEnd, ALoopbackModelWritesTheSummaryAndEveryRequestIsLogged) {
  ChatEndpoint endpoint({{200, fixture("synthesis-chat-reply.json")}});
  auto log = std::make_shared<NetworkLog>();
  Provider provider(configFor(endpoint.base()), log);
  const SessionSummary s = Synthesizer::summarizeSession(input(2), &provider);
  EXPECT_FALSE(s.degraded);
  EXPECT_EQ(s.model, "test-model");
  EXPECT_EQ(s.narrative, "You fixed the Pelmora billing export - then answered the client.");
  ASSERT_EQ(s.segments.size(), 2u);
  EXPECT_EQ(s.segments[0].category, "Client work");
  EXPECT_EQ(s.segments[0].project, "Pelmora");
  EXPECT_EQ(s.segments[0].ms, 6 * kMin);
  EXPECT_EQ(s.segments[1].category, "Comms");
  EXPECT_EQ(s.segments[1].project, "Acme");
  EXPECT_EQ(s.pending, 2);

  const auto bodies = endpoint.bodies();
  ASSERT_EQ(bodies.size(), 1u);
  // The request carries exactly the system prompt and user prompt the synthesizer builds for this
  // input, in that order.
  EXPECT_EQ(bodies[0]["messages"][0]["content"], Synthesizer::buildSystem(input(2)));
  EXPECT_EQ(bodies[0]["messages"][1]["content"], Synthesizer::buildUserPrompt(frames_, toMs_));
  // Dumping and re-parsing turns the schema into an nlohmann::json value, so the comparison is
  // structural rather than textual.
  EXPECT_EQ(bodies[0]["response_format"]["json_schema"]["schema"],
            nlohmann::json::parse(Synthesizer::sessionSummarySchema().dump()));
  const auto entries = log->snapshot();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].status, 200);
  EXPECT_EQ(entries[0].path, "/v1/chat/completions");
  EXPECT_EQ(entries[0].feature, "synthesis");
}

// The first request is rate-limited and the second returns no choices, so neither yields a
// summary. The result is the local rollup, marked degraded, reporting the 429 as rate_limited.
TEST_F(SynthesisEndToEnd, FailingModelFallsBackToTheDegradedRollupAfterTwoLoggedRequests) {
  ChatEndpoint endpoint({{429, R"({"error":"slow down"})"}, {200, R"({"choices":[]})"}});
  auto log = std::make_shared<NetworkLog>();
  Provider provider(configFor(endpoint.base()), log);
  const SessionSummary s = Synthesizer::summarizeSession(input(0), &provider);
  EXPECT_TRUE(s.degraded);
  EXPECT_EQ(s.model, "local");
  EXPECT_EQ(s.errorCode, "rate_limited");
  EXPECT_EQ(s.error, "AI provider is rate-limiting. Try again in a moment.");
  EXPECT_EQ(s.segments.size(), 2u);

  const auto bodies = endpoint.bodies();
  ASSERT_EQ(bodies.size(), 2u);
  // The first request carries a "provider" field; the second drops back to a plain json_object
  // response format.
  EXPECT_TRUE(bodies[0].contains("provider"));
  EXPECT_EQ(bodies[1]["response_format"], nlohmann::json({{"type", "json_object"}}));
  const auto entries = log->snapshot();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].status, 429);
  EXPECT_EQ(entries[1].status, 200);
  // Both requests are counted, but only the 429 counts as an error; the 200 with empty choices
  // does not.
  EXPECT_EQ(log->requests(), 2);
  EXPECT_EQ(log->errors(), 1);
}

// The reply is built inline: the model's answer is a JSON string inside message.content. Its null
// "next" must come back as an empty optional.
TEST_F(SynthesisEndToEnd, RecapThroughTheLoopbackModel) {
  const std::string content =
      R"({"done":["Fixed the billing export rounding in pelmora-api."],"next":null})";
  const nlohmann::json reply = {
      {"choices", {{{"message", {{"content", content}}}, {"finish_reason", "stop"}}}}};
  ChatEndpoint endpoint({{200, reply.dump()}});
  auto log = std::make_shared<NetworkLog>();
  Provider provider(configFor(endpoint.base()), log);
  const Recap r = Synthesizer::recap(frames_, toMs_, &provider);
  EXPECT_EQ(r.done, std::vector<std::string>{"Fixed the billing export rounding in pelmora-api."});
  EXPECT_FALSE(r.next);
  // The recap request's first message is the fixed recap prompt rather than a per-input system
  // prompt.
  EXPECT_EQ(endpoint.bodies().at(0)["messages"][0]["content"], Synthesizer::kRecapPrompt);
  EXPECT_EQ(log->snapshot().size(), 1u);
}
