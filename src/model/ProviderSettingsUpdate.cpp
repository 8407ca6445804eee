/*
 * Compares, prints and converts a provider settings change; equality covers the key too, but
 * printing and JSON never carry its text.
 */
#include "model/ProviderSettingsUpdate.h"

#include "model/RecordJson.h"

namespace tavro {

bool operator==(const ProviderSettingsUpdate& a, const ProviderSettingsUpdate& b) {
  return sameFields(a, b);
}

std::ostream& operator<<(std::ostream& out, const ProviderSettingsUpdate& u) {
  out << "ProviderSettingsUpdate{mode=" << u.mode.value_or("<absent>")
      << ", byokBaseUrl=" << u.byokBaseUrl.value_or("<absent>")
      << ", byokApiKey=" << (u.byokApiKey ? "<set>" : "<absent>") << "}";
  return out;
}

JsonFields::ordered_json ProviderSettingsUpdate::toJson() const {
  return RecordJson::writeRecord(*this);
}

// The secret field is skipped, so a parsed update never has a key, whatever the input holds.
std::optional<ProviderSettingsUpdate> ProviderSettingsUpdate::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<ProviderSettingsUpdate>(j);
}

}  // namespace tavro
