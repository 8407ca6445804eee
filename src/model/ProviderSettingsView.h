#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// The provider settings as the AI Provider page shows them; the key itself never
// leaves the credential store.
struct ProviderSettingsView {
  // "proxy", "byo_key" or "byo_endpoint".
  std::string mode;
  std::optional<std::string> byokBaseUrl;
  bool hasKey = false;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("mode", &ProviderSettingsView::mode),
                      field("byokBaseUrl", &ProviderSettingsView::byokBaseUrl),
                      field("hasKey", &ProviderSettingsView::hasKey)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const ProviderSettingsView& a, const ProviderSettingsView& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<ProviderSettingsView> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
