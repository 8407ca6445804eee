#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include "model/RecordFields.h"

namespace tavro {

// The target of one model call. It has no serialised form, and its printer never
// shows the API key.
struct ProviderConfig {
  // "/chat/completions" is appended as plain text.
  std::string baseURL;
  // Bearer key of the own-key modes; absent in the proxy mode.
  std::optional<std::string> apiKey;
  std::string model;
  // "synthesis" or "text".
  std::string feature;
  // Installation identifier; present only in the proxy mode and only when valid.
  std::optional<std::string> deviceId;

  bool isCloud() const { return apiKey.has_value(); }
  // The model-call gate: without a key or an identifier nothing is sent.
  bool canReachProvider() const { return apiKey.has_value() || deviceId.has_value(); }

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("baseURL", &ProviderConfig::baseURL),
                      field("apiKey", &ProviderConfig::apiKey, FieldForm::secret),
                      field("model", &ProviderConfig::model),
                      field("feature", &ProviderConfig::feature),
                      field("deviceId", &ProviderConfig::deviceId, FieldForm::secret)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const ProviderConfig& a, const ProviderConfig& b);
  friend std::ostream& operator<<(std::ostream& out, const ProviderConfig& c);
};

}  // namespace tavro
