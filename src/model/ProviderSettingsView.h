#pragma once

#include <optional>
#include <string>

#include "model/JsonFields.h"

namespace tavro {

// The provider settings as the AI Provider page shows them; the key itself never
// leaves the credential store.
struct ProviderSettingsView {
  // "proxy", "byo_key" or "byo_endpoint".
  std::string mode;
  std::optional<std::string> byokBaseUrl;
  bool hasKey = false;

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const ProviderSettingsView& a, const ProviderSettingsView& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<ProviderSettingsView> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
