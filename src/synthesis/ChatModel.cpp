/*
 * Wraps a Provider as a ChatModel. The model name is read once from its config, and every chat
 * call forwards to the provider, which is captured by reference and must outlive the result.
 */
#include "synthesis/ChatModel.h"

#include "synthesis/Provider.h"

namespace tavro {

ChatModel ChatModel::of(Provider& provider) {
  return {provider.config().model,
          [&provider](const std::string& system, const std::string& user, int64_t maxTokens,
                      bool json, const std::optional<nlohmann::ordered_json>& schema) {
            return provider.chat(system, user, maxTokens, json, schema);
          }};
}

}  // namespace tavro
