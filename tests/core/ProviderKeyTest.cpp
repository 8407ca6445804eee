// An older version kept the user's key in the settings. Until the keyring has taken it the
// key is used from there, so the AI Provider page shows that a key is set: while the keyring
// has not answered yet (an unlock prompt may be open), and when no keyring answers at all.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "support/CoreWorld.h"

using namespace tavro;
using namespace tavro::test;

namespace {

// A keyring that answers nothing until let go, and then that no keyring is there.
class SlowKeyring : public CredentialStore {
 public:
  std::optional<bool> exists() override {
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [&] { return released_; });
    return std::nullopt;
  }
  std::optional<std::string> read() override { return std::nullopt; }
  Outcome write(const std::string&, bool) override { return Outcome::unavailable; }
  Outcome remove(bool) override { return Outcome::unavailable; }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    answered_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable answered_;
  bool released_ = false;
};

class ProviderKey : public CoreWorld {};

}  // namespace

TEST_F(ProviderKey, AnOlderKeyCountsUntilTheKeyringTakesIt) {
  {
    auto seed = makeCore();
    seed->store().settings().setSetting("byok_api_key", "sk-legacy");
  }
  auto keyring = std::make_shared<SlowKeyring>();
  credentials = keyring;
  AppCore core(parts());
  EXPECT_TRUE(core.providerSettings().hasKey);
  keyring->release();
  core.drainBackgroundWork();
  EXPECT_TRUE(core.providerSettings().hasKey);
  EXPECT_EQ(core.store().settings().setting("byok_api_key"), "sk-legacy");
}
