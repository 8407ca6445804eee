/*
 * Compares provider targets member by member, secrets included, and prints them with the key and
 * device identifier shown only as set or none.
 */
#include "model/ProviderConfig.h"

namespace tavro {

bool operator==(const ProviderConfig& a, const ProviderConfig& b) { return sameFields(a, b); }

std::ostream& operator<<(std::ostream& out, const ProviderConfig& c) {
  out << "ProviderConfig{baseURL=" << c.baseURL << ", apiKey=" << (c.apiKey ? "<set>" : "<none>")
      << ", model=" << c.model << ", feature=" << c.feature
      << ", deviceId=" << (c.deviceId ? "<set>" : "<none>") << "}";
  return out;
}

}  // namespace tavro
