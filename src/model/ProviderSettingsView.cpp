#include "model/ProviderSettingsView.h"

namespace tavro {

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
