#include "synthesis/UserKeyStore.h"

namespace tavro {

namespace {

constexpr std::string_view kLegacySetting = "byok_api_key";

// Moves a key left in the setting table into the credential store, without ever asking
// the user to unlock it. The setting is cleared only once the store holds that very key,
// or already held a non-empty one (which wins): a store that is missing, locked or failing
// must never cost the user the key. Returns the setting's key when it still has to be used
// from there.
std::optional<std::string> moveLegacyKey(Store& store, CredentialStore& credentials) {
  std::optional<std::string> legacy = store.settings().setting(kLegacySetting);
  if (!legacy || legacy->empty()) return std::nullopt;
  const std::optional<bool> present = credentials.exists();
  if (!present) return legacy;
  if (*present) {
    const std::optional<std::string> current = credentials.read();
    // Locked: nothing moves until the item can be read.
    if (!current) return legacy;
    if (!current->empty()) {
      store.settings().setSetting(kLegacySetting, "");
      return std::nullopt;
    }
  }
  if (credentials.write(*legacy, false) == CredentialStore::Outcome::done) {
    if (credentials.read() == legacy) {
      store.settings().setSetting(kLegacySetting, "");
      return std::nullopt;
    }
    // A copy that does not read back would otherwise count as a stored key next time
    // and win over the real one.
    (void)credentials.remove(false);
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

std::optional<bool> UserKeyStore::hasKey(Store& store, CredentialStore& credentials) {
  if (moveLegacyKey(store, credentials)) return true;
  return credentials.exists();
}

CredentialStore::Outcome UserKeyStore::write(const std::string& key, Store& store,
                                             CredentialStore& credentials) {
  const std::optional<std::string> legacy = store.settings().setting(kLegacySetting);
  const bool legacyLeft = legacy && !legacy->empty();
  if (!key.empty()) {
    const CredentialStore::Outcome outcome = credentials.write(key, true);
    // The new key replaces the older one wherever it was.
    if (outcome == CredentialStore::Outcome::done && legacyLeft) {
      store.settings().setSetting(kLegacySetting, "");
    }
    return outcome;
  }
  // Removing the key removes it wherever it still is.
  if (legacyLeft) store.settings().setSetting(kLegacySetting, "");
  return credentials.remove(true);
}

}  // namespace tavro
