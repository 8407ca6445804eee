#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "synthesis/ChatReply.h"
#include "synthesis/ProviderError.h"

namespace tavro {

class Provider;

// What a summary or recap needs of a model endpoint: the model's identifier, recorded in
// the summary, and one chat call with the Provider's arguments and outcome.
struct ChatModel {
  using Chat = std::function<std::variant<ChatReply, ProviderError>(
      const std::string& system, const std::string& user, int64_t maxTokens, bool json,
      const std::optional<nlohmann::ordered_json>& schema)>;

  std::string model;
  Chat chat;

  // Calls go to the provider, which must outlive the returned value.
  static ChatModel of(Provider& provider);
};

}  // namespace tavro
