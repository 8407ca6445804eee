#include "model/ProviderSettingsView.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const ProviderSettingsView& a, const ProviderSettingsView& b) {
  return a.hasKey == b.hasKey && Unicode::canonicallyEqual(a.mode, b.mode) &&
         Unicode::canonicallyEqualOptional(a.byokBaseUrl, b.byokBaseUrl);
}

JsonFields::ordered_json ProviderSettingsView::toJson() const {
  JsonFields::ordered_json j;
  j["mode"] = mode;
  JsonFields::putOpt(j, "byokBaseUrl", byokBaseUrl);
  j["hasKey"] = hasKey;
  return j;
}

std::optional<ProviderSettingsView> ProviderSettingsView::fromJson(const JsonFields::json& j) {
  ProviderSettingsView v;
  if (!JsonFields::readString(j, "mode", v.mode) ||
      !JsonFields::readOptString(j, "byokBaseUrl", v.byokBaseUrl) ||
      !JsonFields::readBool(j, "hasKey", v.hasKey)) {
    return std::nullopt;
  }
  return v;
}

}  // namespace tavro
