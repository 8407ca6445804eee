#pragma once

// A core for tests of its day-to-day operations: a data folder of its own, a fake clock at
// a fixed day, a main thread the test runs by hand, a language model on a loopback
// endpoint reached through the proxy, and helpers that put recorded frames into the store.

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/AppCore.h"
#include "core/AttributionPrompt.h"
#include "core/UIFormat.h"
#include "support/ChatEndpoint.h"
#include "support/FakeClock.h"
#include "support/FakePlatform.h"
#include "support/ManualExecutor.h"
#include "support/RawSqlite.h"
#include "support/SteppedSleeper.h"
#include "support/TempDir.h"
#include "synthesis/SynthesizerPrompts.h"

namespace tavro::test {

constexpr int64_t kMinute = 60'000;

// A summary reply of the model: one segment per (first index, last index, category,
// title, project) over the request's frames.
struct ReplySegment {
  int start;
  int end;
  std::string category;
  std::string title;
  std::optional<std::string> project = std::nullopt;
};

inline std::string summaryReply(const std::string& narrative,
                                const std::vector<ReplySegment>& segments) {
  nlohmann::json segs = nlohmann::json::array();
  for (const auto& s : segments) {
    segs.push_back({{"start", s.start},
                    {"end", s.end},
                    {"category", s.category},
                    {"title", s.title},
                    {"detail", ""},
                    {"project", s.project ? nlohmann::json(*s.project) : nlohmann::json()}});
  }
  return testsupport::chatReply(
      nlohmann::json{{"narrative", narrative}, {"segments", segs}}.dump());
}

// A model answer held back until the test lets it go, so a test can act while a request
// is in flight: install `answer(...)` on the endpoint, wait for `arrived()`, `release()`.
class HeldAnswer {
 public:
  // Answers 200 with what `reply` gives once released.
  testsupport::ChatEndpoint::Answer answer(std::function<std::string()> reply) {
    return [this, reply = std::move(reply)](const nlohmann::json&) -> std::pair<int, std::string> {
      std::unique_lock lock(mutex_);
      arrived_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return released_; });
      return {200, reply()};
    };
  }
  void arrived() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrived_; });
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool released_ = false;
};

class CoreWorld : public ::testing::Test {
 protected:
  // Which request a body is: a summary, an attribution or a recap.
  static std::string kindOf(const nlohmann::json& body) {
    const std::string system = body["messages"][0]["content"].get<std::string>();
    if (system == AttributionPrompt::kSystem) return "attribution";
    if (system == Synthesizer::kRecapPrompt) return "recap";
    return "summary";
  }

  AppCoreParts parts(bool loops = false) {
    return AppCoreParts{
        .dataDir = dataDir,
        .mainThread = main.executor(),
        .clock = clock,
        .sleeper = sleeper,
        .environment = env,
        .permissions = permissions,
        .credentials = credentials,
        .startLoops = loops,
    };
  }
  std::unique_ptr<AppCore> makeCore(bool loops = false) {
    auto core = std::make_unique<AppCore>(parts(loops));
    core->drainBackgroundWork();
    return core;
  }
  // Runs the core's background work and its main-thread follow-ups, and theirs, until none
  // is left.
  void settle(AppCore& core) {
    do {
      core.drainBackgroundWork();
    } while (main.runPending() > 0);
  }

  // One estimated frame as the capture and estimation loops store it.
  int64_t frame(Store& store, int64_t ts, const std::string& app, const std::string& window,
                const std::string& repo = "", const std::string& ocr = "",
                const std::string& category = "work") {
    const std::string signals = "app=\"" + app + "\" window=\"" + window + "\" repo=\"" + repo +
                                "\" idle=\"" + (category == "idle" ? "300s" : "1s") + "\"";
    const int64_t id = store.frames().insertScreenshot(ts, "f" + std::to_string(ts) + ".png",
                                                       signals, std::nullopt);
    store.frames().markFrameEstimated(id, category, window, ocr, ts + 1000);
    return id;
  }
  // Frames every minute from `from` for `minutes` minutes.
  void frames(Store& store, int64_t from, int minutes, const std::string& app,
              const std::string& window, const std::string& repo = "") {
    for (int m = 0; m < minutes; ++m) frame(store, from + m * kMinute, app, window, repo);
  }
  std::vector<std::string> query(const std::string& sql) {
    return RawSqlite(dataDir + "/tavro-raw.sqlite").query(sql);
  }

  TempDir tmp;
  std::string dataDir = tmp.file("app.tavro.desktop");
  ManualExecutor main;
  // 10:00 on a local day; the day starts at `dayStart`.
  int64_t dayStart = UIFormat::startOfDayMs(1'765'700'000'000);
  int64_t tenAm = dayStart + int64_t{10} * 60 * kMinute;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(tenAm);
  std::shared_ptr<SteppedSleeper> sleeper = std::make_shared<SteppedSleeper>();
  // Model answers by request kind; tests replace them.
  std::string summaryAnswer = summaryReply("You worked.", {{0, 0, "Coding", "Work"}});
  std::string attributionAnswer = testsupport::chatReply("");
  std::string recapAnswer = testsupport::chatReply(R"({"done":["Shipped it."],"next":null})");
  int failStatus = 0;
  testsupport::ChatEndpoint chat{[this](const nlohmann::json& body) -> std::pair<int, std::string> {
    if (failStatus != 0) return {failStatus, R"({"error":"no"})"};
    const std::string kind = kindOf(body);
    if (kind == "attribution") return {200, attributionAnswer};
    if (kind == "recap") return {200, recapAnswer};
    return {200, summaryAnswer};
  }};
  std::shared_ptr<MapEnvironment> env = std::make_shared<MapEnvironment>(
      std::map<std::string, std::string>{{"TAVRO_WORKSPACE_ROOTS", ""},
                                         {"TMPDIR", tmp.path()},
                                         {"TAVRO_PROXY_URL", chat.base()},
                                         {"OPENROUTER_SYNTHESIS_MODEL", "test/summary"},
                                         {"OPENROUTER_TEXT_MODEL", "test/attribution"}});
  std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
  std::shared_ptr<CredentialStore> credentials = nullptr;
};

}  // namespace tavro::test
