#pragma once

#include <optional>
#include <string>

#include "core/CredentialStore.h"

namespace tavro {

// One item of the Secret Service (gnome-keyring, KWallet) in the default collection,
// found by the attributes application "tavro" and account. Without a reachable, unlocked
// Secret Service nothing is read or kept: there is no fallback file.
class SecretServiceCredentialStore : public CredentialStore {
 public:
  static constexpr const char* kApiKeyAccount = "byok_api_key";

  explicit SecretServiceCredentialStore(std::string account = kApiKeyAccount);

  std::optional<std::string> read() override;
  bool write(const std::string& secret) override;
  bool remove() override;

 private:
  std::string account_;
};

}  // namespace tavro
