#include "model/ProviderConfig.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const ProviderConfig& a, const ProviderConfig& b) {
  return Unicode::canonicallyEqual(a.baseURL, b.baseURL) &&
         Unicode::canonicallyEqualOptional(a.apiKey, b.apiKey) &&
         Unicode::canonicallyEqual(a.model, b.model) &&
         Unicode::canonicallyEqual(a.feature, b.feature) &&
         Unicode::canonicallyEqualOptional(a.deviceId, b.deviceId);
}

std::ostream& operator<<(std::ostream& out, const ProviderConfig& c) {
  out << "ProviderConfig{baseURL=" << c.baseURL << ", apiKey=" << (c.apiKey ? "<set>" : "<none>")
      << ", model=" << c.model << ", feature=" << c.feature
      << ", deviceId=" << (c.deviceId ? "<set>" : "<none>") << "}";
  return out;
}

}  // namespace tavro
