#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// A change made on the AI Provider page; an absent field leaves the stored value alone.
struct ProviderSettingsUpdate {
  std::optional<std::string> mode;
  std::optional<std::string> byokBaseUrl;
  // Goes to the credential store only; an empty text clears the stored key.
  std::optional<std::string> byokApiKey;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("mode", &ProviderSettingsUpdate::mode),
                      field("byokBaseUrl", &ProviderSettingsUpdate::byokBaseUrl),
                      field("byokApiKey", &ProviderSettingsUpdate::byokApiKey, FieldForm::secret)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const ProviderSettingsUpdate& a, const ProviderSettingsUpdate& b);
  // Never shows the key.
  friend std::ostream& operator<<(std::ostream& out, const ProviderSettingsUpdate& u);

  // The JSON form carries the mode and base URL only: a key must never reach a text
  // that could be logged or stored. Reading ignores any "byokApiKey" member.
  JsonFields::ordered_json toJson() const;
  static std::optional<ProviderSettingsUpdate> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
