#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "model/ProviderConfig.h"
#include "seams/Clock.h"
#include "synthesis/ChatModel.h"
#include "synthesis/ChatReply.h"
#include "synthesis/NetworkLog.h"
#include "synthesis/ProviderError.h"

namespace tavro {

// The one HTTP client of the language model: a single chat-completions request per call,
// made on the calling thread, entered in the shared NetworkLog, never retried.
// Build one per piece of model work, and only when config.canReachProvider() holds.
class Provider : public ChatModel {
 public:
  // The whole request, connection included, ends after this long.
  static constexpr std::chrono::milliseconds kDefaultTimeout{30000};

  // The clock dates the network log's entries; the system's when none is given.
  Provider(ProviderConfig config, std::shared_ptr<NetworkLog> log,
           std::chrono::milliseconds timeout = kDefaultTimeout,
           std::shared_ptr<const Clock> clock = nullptr);
  ~Provider() override;
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;

  // Sets the HTTP library up for the process. Call it from main before other threads
  // start; every Provider calls it too, and only the first call does anything.
  static void initGlobal();

  const ProviderConfig& config() const { return config_; }

  // The configured model.
  std::string model() const override { return config_.model; }

  // Every later call ends early, as a transport failure, once `stop` is requested (within
  // about a second, through curl's progress callback); a request already stopped is not
  // sent. Quitting never waits for a model to answer.
  void cancelWhen(std::stop_token stop) { stop_ = std::move(stop); }

  // One chat-completions request (see ChatModel::chat).
  ChatOutcome chat(const std::string& system, const std::string& user, int64_t maxTokens, bool json,
                   const std::optional<nlohmann::ordered_json>& schema) override;

  // Host and path of a URL text; both empty when it does not parse.
  static std::pair<std::string, std::string> splitHostPath(const std::string& url);

 private:
  struct Performed {
    ChatOutcome outcome;
    int64_t status = 0;
    int64_t replyBytes = 0;
  };
  Performed perform(const std::string& urlStr, const std::string& payload);

  ProviderConfig config_;
  std::shared_ptr<NetworkLog> log_;
  std::chrono::milliseconds timeout_;
  std::shared_ptr<const Clock> clock_;
  std::stop_token stop_;
};

}  // namespace tavro
