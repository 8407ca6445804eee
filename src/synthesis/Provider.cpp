#include "synthesis/Provider.h"

namespace tavro {

Provider::Provider(ProviderConfig config, std::shared_ptr<NetworkLog> log,
                   std::chrono::milliseconds timeout)
    : config_(std::move(config)), log_(std::move(log)), timeout_(timeout) {}

Provider::~Provider() = default;

void Provider::initGlobal() {}

ChatOutcome Provider::chat(const std::string&, const std::string&, int64_t, bool,
                           const std::optional<nlohmann::ordered_json>&) {
  if (log_->isOffline()) return ProviderError::offline();
  log_->incrementRequests();
  Performed p = perform(config_.baseURL + "/chat/completions", {});
  log_->incrementErrors();
  return p.outcome;
}

std::pair<std::string, std::string> Provider::splitHostPath(const std::string&) { return {}; }

Provider::Performed Provider::perform(const std::string&, const std::string&) {
  return {ProviderError::requestFailed("not available yet"), 0, 0};
}

}  // namespace tavro
