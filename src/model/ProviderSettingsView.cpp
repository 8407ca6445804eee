/*
 * Compares the provider page view by every member, the mode and base URL as Unicode text, and
 * converts it to and from JSON.
 */
#include "model/ProviderSettingsView.h"

#include "model/RecordJson.h"

namespace tavro {

bool operator==(const ProviderSettingsView& a, const ProviderSettingsView& b) {
  return sameFields(a, b);
}

JsonFields::ordered_json ProviderSettingsView::toJson() const {
  return RecordJson::writeRecord(*this);
}

std::optional<ProviderSettingsView> ProviderSettingsView::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<ProviderSettingsView>(j);
}

}  // namespace tavro
