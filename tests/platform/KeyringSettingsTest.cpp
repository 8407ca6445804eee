// The settings facade with the test session's own Secret Service behind it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "platform/SecretServiceCredentialStore.h"
#include "support/CoreWorld.h"

using namespace tavro;
using namespace tavro::test;

namespace {

class KeyringSettings : public CoreWorld {};

// The test session's own Secret Service: a save is found by a look-up that unlocks nothing.
TEST_F(KeyringSettings, TheKeyLivesInTheSessionsKeyring) {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "needs the keyring";
  credentials =
      std::make_shared<SecretServiceCredentialStore>("test-settings-" + std::to_string(::getpid()));
  auto core = makeCore();
  EXPECT_FALSE(core->providerSettings().hasKey);
  const ProviderSettingsResult saved =
      core->setProviderSettings({"byo_key", std::nullopt, "sk-or-session"});
  EXPECT_TRUE(saved.ok) << saved.message;
  EXPECT_TRUE(core->providerSettings().hasKey);
  EXPECT_EQ(credentials->read(), "sk-or-session");
  const ProviderSettingsResult cleared =
      core->setProviderSettings({std::nullopt, std::nullopt, std::string("")});
  EXPECT_TRUE(cleared.ok) << cleared.message;
  EXPECT_FALSE(core->providerSettings().hasKey);
  EXPECT_EQ(credentials->exists(), false);
}

}  // namespace
