#pragma once

#include <optional>
#include <string>

namespace tavro {

// One secret item in the system's credential store. The platform implements it (the
// Secret Service on Linux); the core sees only this interface. Every call may block for
// as long as the store takes to answer: never call one on the GUI thread.
class CredentialStore {
 public:
  // How a change ended.
  enum class Outcome {
    done,
    // No credential store answers on this computer.
    unavailable,
    // The store is locked and was not unlocked (not allowed to ask, or the user said no).
    locked,
    failed,
  };

  virtual ~CredentialStore() = default;

  // Whether the item exists, found without unlocking anything or loading the secret;
  // absent when the store cannot be asked.
  virtual std::optional<bool> exists() = 0;
  // The secret when it can be read without unlocking anything: this never asks the user.
  // Absent when there is no item, when it is locked, or when the store cannot be read.
  virtual std::optional<std::string> read() = 0;
  // Replaces the secret. Only with `mayUnlock` may a locked store ask the user to unlock
  // it; without, a locked store ends in `locked`.
  virtual Outcome write(const std::string& secret, bool mayUnlock) = 0;
  // Deletes the item; `done` when none is left. `mayUnlock` as for write.
  virtual Outcome remove(bool mayUnlock) = 0;
};

}  // namespace tavro
