#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "seams/CredentialStore.h"

namespace tavro::test {

// A credential store in memory that can play a locked keyring (opened only by a caller
// that may unlock it), a keyring that refuses changes, or none at all.
class MemoryCredentials : public CredentialStore {
 public:
  std::optional<bool> exists() override {
    std::lock_guard lock(mutex);
    if (missing) return std::nullopt;
    return secret.has_value();
  }
  std::optional<std::string> read() override {
    std::lock_guard lock(mutex);
    if (missing || locked) return std::nullopt;
    return secret;
  }
  Outcome write(const std::string& value, bool mayUnlock) override {
    std::lock_guard lock(mutex);
    if (missing) return Outcome::unavailable;
    if (locked && !mayUnlock) return Outcome::locked;
    if (locked && refuseUnlock) return Outcome::locked;
    locked = false;
    if (refuseChanges) return Outcome::failed;
    secret = value;
    return Outcome::done;
  }
  Outcome remove(bool mayUnlock) override {
    std::lock_guard lock(mutex);
    if (missing) return Outcome::unavailable;
    if (locked && (!mayUnlock || refuseUnlock)) return Outcome::locked;
    locked = false;
    if (refuseChanges) return Outcome::done;  // says so, but the item stays
    secret.reset();
    return Outcome::done;
  }

  std::mutex mutex;
  std::optional<std::string> secret;
  bool locked = false;
  // The user dismisses the unlock prompt.
  bool refuseUnlock = false;
  bool refuseChanges = false;
  // No credential store answers.
  bool missing = false;
};

}  // namespace tavro::test
