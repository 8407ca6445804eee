#pragma once

#include <optional>
#include <string>

namespace tavro {

// One secret item in the system's credential store. The platform implements it (the
// Secret Service on Linux); the core sees only this interface.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The stored secret; absent when there is none or the store cannot be read.
  virtual std::optional<std::string> read() = 0;
  // Replaces the stored secret; false when the store did not take it.
  virtual bool write(const std::string& secret) = 0;
  // Deletes the item; true when no secret is stored afterwards.
  virtual bool remove() = 0;
};

}  // namespace tavro
