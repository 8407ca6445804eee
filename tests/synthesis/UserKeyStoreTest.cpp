#include "synthesis/UserKeyStore.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/SecretServiceCredentialStore.h"
#include "support/ChildTest.h"
#include "support/TempDir.h"
#include "synthesis/ProviderResolver.h"

namespace tavro {
namespace {

// Each test keeps its own item, so runs in parallel never see each other's key.
std::string testAccount(const char* name) {
  return std::string("test-") + name + "-" + std::to_string(::getpid());
}

bool haveSessionBus() { return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr; }

TEST(UserKeyStore, KeyLivesInTheSecretService) {
  if (!haveSessionBus()) GTEST_SKIP() << "needs the test environment's Secret Service";
  SecretServiceCredentialStore keyring(testAccount("roundtrip"));
  auto store = Store::inMemory();
  const std::string key = "sk-or-v1-\xC3\xA9t\xC3\xA9-0123456789";

  using Outcome = CredentialStore::Outcome;
  EXPECT_EQ(UserKeyStore::read(*store, keyring), std::nullopt);
  EXPECT_EQ(keyring.exists(), false);
  ASSERT_EQ(UserKeyStore::write(key, *store, keyring), Outcome::done);
  EXPECT_EQ(UserKeyStore::read(*store, keyring), key);
  EXPECT_EQ(keyring.exists(), true);
  // Another handle on the same item, as after a restart.
  SecretServiceCredentialStore again(testAccount("roundtrip"));
  EXPECT_EQ(again.read(), key);
  // Other items are not this one.
  SecretServiceCredentialStore other(testAccount("other"));
  EXPECT_EQ(other.read(), std::nullopt);

  ASSERT_EQ(UserKeyStore::write("sk-second", *store, keyring), Outcome::done);
  EXPECT_EQ(again.read(), "sk-second");
  ASSERT_EQ(UserKeyStore::write("", *store, keyring), Outcome::done);
  EXPECT_EQ(again.read(), std::nullopt);
  EXPECT_EQ(again.exists(), false);
  EXPECT_EQ(UserKeyStore::read(*store, keyring), std::nullopt);
  // The key never went to the settings.
  EXPECT_EQ(store->settings().setting("byok_api_key"), std::nullopt);
}

TEST(UserKeyStore, LegacyKeyMovesIntoTheSecretService) {
  if (!haveSessionBus()) GTEST_SKIP() << "needs the test environment's Secret Service";
  SecretServiceCredentialStore keyring(testAccount("legacy"));
  auto store = Store::inMemory();
  store->settings().setSetting("provider_mode", "byo_key");
  store->settings().setSetting("byok_api_key", "sk-legacy");

  ProviderConfig config = ProviderResolver::resolveSynthesis(*store, keyring);
  EXPECT_EQ(config.apiKey, "sk-legacy");
  EXPECT_EQ(store->settings().setting("byok_api_key"), "");
  EXPECT_EQ(keyring.read(), "sk-legacy");
  EXPECT_EQ(keyring.remove(false), CredentialStore::Outcome::done);
}

// Runs in a child process whose session bus address leads nowhere; the parent test below
// starts it and checks what it left behind.
TEST(UserKeyStoreChild, WithoutSecretService) {
  const char* dir = std::getenv("TAVRO_KEYSTORE_CHILD_DIR");
  if (dir == nullptr) GTEST_SKIP() << "runs only as the child of WithoutSecretServiceNothingIsKept";
  SecretServiceCredentialStore keyring(testAccount("nobus"));
  Store store(std::string(dir) + "/tavro-raw.sqlite");

  EXPECT_EQ(keyring.read(), std::nullopt);
  EXPECT_EQ(keyring.exists(), std::nullopt);
  EXPECT_EQ(keyring.write("sk-new", true), CredentialStore::Outcome::unavailable);
  EXPECT_EQ(UserKeyStore::read(store, keyring), std::nullopt);
  EXPECT_EQ(UserKeyStore::write("sk-new", store, keyring), CredentialStore::Outcome::unavailable);
  EXPECT_EQ(UserKeyStore::read(store, keyring), std::nullopt);
  EXPECT_EQ(store.settings().setting("byok_api_key"), std::nullopt);

  // A key left in the settings by an earlier version stays there and is used.
  store.settings().setSetting("provider_mode", "byo_key");
  store.settings().setSetting("byok_api_key", "sk-legacy");
  EXPECT_EQ(ProviderResolver::resolveSynthesis(store, keyring).apiKey, "sk-legacy");
  EXPECT_EQ(store.settings().setting("byok_api_key"), "sk-legacy");
}

TEST(UserKeyStore, WithoutSecretServiceNothingIsKept) {
  test::TempDir dir;
  const std::string home = dir.file("home");
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(dir.file("run"));

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var(*e);
    for (const char* drop :
         {"DBUS_SESSION_BUS_ADDRESS=", "HOME=", "XDG_", "DISPLAY=", "TAVRO_KEYSTORE_CHILD_DIR="}) {
      if (var.rfind(drop, 0) == 0) goto skip;
    }
    env.push_back(var);
  skip:;
  }
  env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.file("run/no-bus"));
  env.push_back("HOME=" + home);
  env.push_back("XDG_RUNTIME_DIR=" + dir.file("run"));
  env.push_back("TAVRO_KEYSTORE_CHILD_DIR=" + dir.path());

  const int status = tavro::test::runChildTest("UserKeyStoreChild.WithoutSecretService", env);
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed";

  // Nothing was kept in a file of our own or of the library's.
  EXPECT_TRUE(std::filesystem::is_empty(home));
  Store store(dir.file("tavro-raw.sqlite"));
  EXPECT_EQ(store.settings().setting("byok_api_key"), "sk-legacy");
}

}  // namespace
}  // namespace tavro
