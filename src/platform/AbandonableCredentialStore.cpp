/*
 * Wraps another credential store so that each call runs on a detached thread while the caller
 * waits on a condition variable in state both share. abandon() sets a flag and wakes every waiter,
 * and each waiter then returns the fallback value it was given. The shared state is
 * reference-counted, so a thread that finishes late can still publish its answer into it.
 */
#include "platform/AbandonableCredentialStore.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace tavro {

// State shared by this object and every worker thread. `abandoned` only ever goes from false to
// true, and it is read and written under `lock`.
struct AbandonableCredentialStore::Shared {
  std::shared_ptr<CredentialStore> inner;
  std::mutex lock;
  std::condition_variable answered;
  bool abandoned = false;
};

AbandonableCredentialStore::AbandonableCredentialStore(std::shared_ptr<CredentialStore> inner)
    : shared_(std::make_shared<Shared>()) {
  shared_->inner = std::move(inner);
}

// Calls still running keep the shared state; nothing waits for them.
AbandonableCredentialStore::~AbandonableCredentialStore() = default;

void AbandonableCredentialStore::abandon() {
  {
    const std::lock_guard guard(shared_->lock);
    shared_->abandoned = true;
  }
  shared_->answered.notify_all();
}

template <typename T, typename Work>
T AbandonableCredentialStore::call(Work work, T whenAbandoned) {
  // This call and its thread each hold their own reference, so the state lives as long as either
  // of them still needs it.
  const std::shared_ptr<Shared> shared = shared_;
  {
    const std::lock_guard guard(shared->lock);
    if (shared->abandoned) return whenAbandoned;
  }
  // Each call has its own answer slot, so a thread finishing after its waiter has left writes
  // where nobody reads. The slot is written and read under the lock.
  auto answer = std::make_shared<std::optional<T>>();
  try {
    std::thread([shared, answer, work = std::move(work)] {
      T result = work(*shared->inner);
      {
        const std::lock_guard guard(shared->lock);
        *answer = std::move(result);
      }
      shared->answered.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the call runs here, as it would without this wrapper.
    return work(*shared->inner);
  }
  std::unique_lock guard(shared->lock);
  // Wakes on either the thread's answer or abandon(). An answer already stored is returned even
  // when abandon() came too.
  shared->answered.wait(guard, [&] { return answer->has_value() || shared->abandoned; });
  return answer->has_value() ? std::move(**answer) : whenAbandoned;
}

std::optional<bool> AbandonableCredentialStore::exists() {
  return call<std::optional<bool>>([](CredentialStore& store) { return store.exists(); },
                                   std::nullopt);
}

std::optional<std::string> AbandonableCredentialStore::read() {
  return call<std::optional<std::string>>([](CredentialStore& store) { return store.read(); },
                                          std::nullopt);
}

CredentialStore::Outcome AbandonableCredentialStore::write(const std::string& secret,
                                                           bool mayUnlock) {
  // The secret is copied into the work, so the thread does not depend on the caller's string.
  return call<Outcome>(
      [secret, mayUnlock](CredentialStore& store) { return store.write(secret, mayUnlock); },
      Outcome::unavailable);
}

CredentialStore::Outcome AbandonableCredentialStore::remove(bool mayUnlock) {
  return call<Outcome>([mayUnlock](CredentialStore& store) { return store.remove(mayUnlock); },
                       Outcome::unavailable);
}

}  // namespace tavro
