#pragma once

#include <optional>
#include <string>

#include "seams/CredentialStore.h"

namespace tavro {

// One item of the Secret Service (gnome-keyring, KWallet) in the default collection (the
// login keyring), found by the attributes application "tavro" and account. Without a
// reachable Secret Service nothing is read or kept: there is no fallback file. Reads and
// look-ups never unlock anything, so they never show the desktop's unlock prompt.
class SecretServiceCredentialStore : public CredentialStore {
 public:
  static constexpr const char* kApiKeyAccount = "byok_api_key";

  explicit SecretServiceCredentialStore(std::string account = kApiKeyAccount);

  std::optional<bool> exists() override;
  std::optional<std::string> read() override;
  Outcome write(const std::string& secret, bool mayUnlock) override;
  Outcome remove(bool mayUnlock) override;

 private:
  std::string account_;
};

}  // namespace tavro
