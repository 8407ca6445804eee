// Calls to a Secret Service that never answers, as callers see one while its unlock prompt
// waits for nobody, end at once when they are abandoned, and no later call waits at all.
#include <gtest/gtest.h>
// GIO (the silent peer) after gtest.
#include "support/SilentBusPeer.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "platform/AbandonableCredentialStore.h"
#include "platform/SecretServiceCredentialStore.h"
#include "support/ChildTest.h"

using namespace tavro;
using namespace std::chrono_literals;

namespace {

// Runs in a child process that reaches the silent peer in place of the Secret Service (the
// library picks its service once per process); started by the test below.
TEST(AbandonableCredentialStoreChild, GivesUpCallsToASilentService) {
  if (std::getenv("TAVRO_SILENT_KEYRING_CHILD") == nullptr) {
    GTEST_SKIP() << "runs only as the child of AbandonedCallsEndAtOnce";
  }
  AbandonableCredentialStore keyring(
      std::make_shared<SecretServiceCredentialStore>("test-abandoned"));
  auto read = std::async(std::launch::async, [&] { return keyring.read(); });
  auto write = std::async(std::launch::async, [&] { return keyring.write("sk-stuck", true); });
  auto remove = std::async(std::launch::async, [&] { return keyring.remove(true); });
  ASSERT_EQ(read.wait_for(1s), std::future_status::timeout) << "the silent service answered";
  ASSERT_EQ(write.wait_for(0s), std::future_status::timeout);

  keyring.abandon();
  for (auto* call : std::vector<std::future<CredentialStore::Outcome>*>{&write, &remove}) {
    ASSERT_EQ(call->wait_for(1s), std::future_status::ready);
    EXPECT_EQ(call->get(), CredentialStore::Outcome::unavailable);
  }
  ASSERT_EQ(read.wait_for(1s), std::future_status::ready);
  EXPECT_EQ(read.get(), std::nullopt);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(keyring.exists(), std::nullopt);
  EXPECT_EQ(keyring.write("sk-later", true), CredentialStore::Outcome::unavailable);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

TEST(AbandonableCredentialStore, AbandonedCallsEndAtOnce) {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "needs a session bus";
  test::SilentBusPeer peer;
  ASSERT_TRUE(peer.owned());
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back("SECRET_SERVICE_BUS_NAME=" + peer.name());
  env.emplace_back("TAVRO_SILENT_KEYRING_CHILD=1");
  const int status =
      test::runChildTest("AbandonableCredentialStoreChild.GivesUpCallsToASilentService", env);
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's checks failed";
  EXPECT_GT(peer.swallowed(), 0) << "the child never reached the silent service";
}

}  // namespace
