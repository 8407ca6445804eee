#pragma once

#include <memory>
#include <optional>
#include <string>

#include "seams/CredentialStore.h"

namespace tavro {

// Another credential store whose calls each run on a thread of their own while the caller
// waits, so the caller can stop waiting: after abandon(), every call still waiting and
// every later one ends at once as if no store answered (nothing read, nothing changed).
// A quit uses it: an unlock prompt that nobody answers, or a Secret Service that never
// replies, must not hold the app open. The abandoned calls finish or hang on their own
// threads, which hold what they use.
class AbandonableCredentialStore final : public CredentialStore {
 public:
  explicit AbandonableCredentialStore(std::shared_ptr<CredentialStore> inner);
  ~AbandonableCredentialStore() override;
  AbandonableCredentialStore(const AbandonableCredentialStore&) = delete;
  AbandonableCredentialStore& operator=(const AbandonableCredentialStore&) = delete;

  // From any thread; for good.
  void abandon();

  std::optional<bool> exists() override;
  std::optional<std::string> read() override;
  Outcome write(const std::string& secret, bool mayUnlock) override;
  Outcome remove(bool mayUnlock) override;

 private:
  struct Shared;
  template <typename T, typename Work>
  T call(Work work, T whenAbandoned);

  std::shared_ptr<Shared> shared_;
};

}  // namespace tavro
