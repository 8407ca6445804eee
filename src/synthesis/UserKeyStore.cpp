#include "synthesis/UserKeyStore.h"

namespace tavro {

namespace {

constexpr std::string_view kLegacySetting = "byok_api_key";

// Moves a key left in the setting table into the credential store. The setting is cleared
// only once the store holds that very key, or already held another one (which wins): a
// store that is missing, locked or failing must never cost the user the key. Returns the
// setting's key when it still has to be used from there.
std::optional<std::string> moveLegacyKey(Store& store, CredentialStore& credentials) {
  std::optional<std::string> legacy = store.settings().setting(kLegacySetting);
  if (!legacy || legacy->empty()) return std::nullopt;
  std::optional<std::string> current = credentials.read();
  if (current && !current->empty()) {
    store.settings().setSetting(kLegacySetting, "");
    return std::nullopt;
  }
  if (credentials.write(*legacy)) {
    if (credentials.read() == legacy) {
      store.settings().setSetting(kLegacySetting, "");
      return std::nullopt;
    }
    // A copy that does not read back would otherwise count as a stored key next time
    // and win over the real one.
    (void)credentials.remove();
  }
  return legacy;
}

}  // namespace

std::optional<std::string> UserKeyStore::read(Store& store, CredentialStore& credentials) {
  if (std::optional<std::string> legacy = moveLegacyKey(store, credentials)) return legacy;
  std::optional<std::string> key = credentials.read();
  if (!key || key->empty()) return std::nullopt;
  return key;
}

bool UserKeyStore::write(const std::string& key, Store& store, CredentialStore& credentials) {
  const bool legacyLeft = moveLegacyKey(store, credentials).has_value();
  if (!key.empty()) return credentials.write(key);
  // Removing the key removes it wherever it still is.
  if (legacyLeft) store.settings().setSetting(kLegacySetting, "");
  return credentials.remove();
}

}  // namespace tavro
