#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "synthesis/ChatReply.h"
#include "synthesis/ProviderError.h"

namespace tavro {

// What one chat call ends in: the reply, or the failure (already logged and counted).
using ChatOutcome = std::variant<ChatReply, ProviderError>;

// What a summary or recap needs of a language model: the model's identifier, recorded in
// the summary, and one chat call. Provider asks a model endpoint over HTTP; tests script
// the replies.
class ChatModel {
 public:
  virtual ~ChatModel() = default;

  // The identifier of the model that answers.
  virtual std::string model() const = 0;

  // Sends one system and one user message and waits for the reply. With a schema the
  // reply is asked for in that strict JSON schema; otherwise json asks for any JSON
  // object. Blocks; never call it on the main thread.
  virtual ChatOutcome chat(const std::string& system, const std::string& user, int64_t maxTokens,
                           bool json, const std::optional<nlohmann::ordered_json>& schema) = 0;
};

}  // namespace tavro
