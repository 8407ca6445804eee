#include "model/ProviderSettingsUpdate.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const ProviderSettingsUpdate& a, const ProviderSettingsUpdate& b) {
  return Unicode::canonicallyEqualOptional(a.mode, b.mode) &&
         Unicode::canonicallyEqualOptional(a.byokBaseUrl, b.byokBaseUrl) &&
         Unicode::canonicallyEqualOptional(a.byokApiKey, b.byokApiKey);
}

std::ostream& operator<<(std::ostream& out, const ProviderSettingsUpdate& u) {
  out << "ProviderSettingsUpdate{mode=" << u.mode.value_or("<absent>")
      << ", byokBaseUrl=" << u.byokBaseUrl.value_or("<absent>")
      << ", byokApiKey=" << (u.byokApiKey ? "<set>" : "<absent>") << "}";
  return out;
}

JsonFields::ordered_json ProviderSettingsUpdate::toJson() const {
  JsonFields::ordered_json j = JsonFields::ordered_json::object();
  JsonFields::putOpt(j, "mode", mode);
  JsonFields::putOpt(j, "byokBaseUrl", byokBaseUrl);
  return j;
}

std::optional<ProviderSettingsUpdate> ProviderSettingsUpdate::fromJson(const JsonFields::json& j) {
  ProviderSettingsUpdate u;
  if (!JsonFields::readOptString(j, "mode", u.mode) ||
      !JsonFields::readOptString(j, "byokBaseUrl", u.byokBaseUrl)) {
    return std::nullopt;
  }
  return u;
}

}  // namespace tavro
