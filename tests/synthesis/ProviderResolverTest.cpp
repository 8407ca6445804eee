#include "synthesis/ProviderResolver.h"

#include <gtest/gtest.h>

#include <map>

#include "support/FakePlatform.h"
#include "synthesis/UserKeyStore.h"

namespace tavro {
namespace {

using Env = std::map<std::string, std::string>;

test::MapEnvironment envOf(const Env& vars) { return test::MapEnvironment(vars); }

// The credential store stands in for the platform's; `refuseWrites`, `readBackOther` and
// `locked` play a failing, misbehaving or locked store (a locked one opens only when the
// caller may unlock it).
class MemoryCredentials : public CredentialStore {
 public:
  std::optional<std::string> secret;
  bool refuseWrites = false;
  bool readBackOther = false;
  bool locked = false;
  int writes = 0;

  std::optional<bool> exists() override { return secret.has_value(); }
  std::optional<std::string> read() override {
    if (locked) return std::nullopt;
    if (readBackOther && secret) return *secret + "-changed";
    return secret;
  }
  Outcome write(const std::string& value, bool mayUnlock) override {
    ++writes;
    if (locked && !mayUnlock) return Outcome::locked;
    if (refuseWrites) return Outcome::failed;
    locked = false;
    secret = value;
    return Outcome::done;
  }
  Outcome remove(bool mayUnlock) override {
    if (locked && !mayUnlock) return Outcome::locked;
    if (refuseWrites) return Outcome::failed;
    locked = false;
    secret.reset();
    return Outcome::done;
  }
};

const std::string kDevice = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kDeviceUpper = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
// A proxy root as a build that runs a hosted service would name it.
const std::string kRoot = "https://proxy.example/api/llm/v1";

TEST(ProviderResolver, ModesPickEndpointKeyAndIdentifier) {
  struct Case {
    std::optional<std::string> mode;
    std::optional<std::string> ownBase;
    std::string baseURL;
    bool key;
    bool device;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, kRoot, false, true},
      {"", std::nullopt, kRoot, false, true},
      {"proxy", "https://own.example/v1", kRoot, false, true},
      {"local", std::nullopt, kRoot, false, true},
      {"BYO_KEY", std::nullopt, kRoot, false, true},
      {"byo_key ", std::nullopt, kRoot, false, true},
      {"byo_key", "https://own.example/v1", ProviderResolver::kOpenRouterRoot, true, false},
      {"byo_endpoint", "https://own.example/v1", "https://own.example/v1", true, false},
      // No base URL of the user's own: no endpoint, and the key is not sent anywhere.
      {"byo_endpoint", std::nullopt, "", false, false},
      {"byo_endpoint", "", "", false, false},
  };
  for (const Case& c : cases) {
    auto store = Store::inMemory();
    store->settings().setSetting("device_id", kDevice);
    if (c.mode) store->settings().setSetting("provider_mode", *c.mode);
    if (c.ownBase) store->settings().setSetting("byok_base_url", *c.ownBase);
    MemoryCredentials keys;
    keys.secret = "sk-user";
    const std::string label = c.mode.value_or("<absent>");
    for (bool synthesis : {true, false}) {
      ProviderConfig config =
          synthesis ? ProviderResolver::resolveSynthesis(*store, keys, envOf({}), kRoot)
                    : ProviderResolver::resolveText(*store, keys, envOf({}), kRoot);
      EXPECT_EQ(config.baseURL, c.baseURL) << label;
      EXPECT_EQ(config.apiKey, c.key ? std::optional<std::string>("sk-user") : std::nullopt)
          << label;
      EXPECT_EQ(config.deviceId, c.device ? std::optional<std::string>(kDevice) : std::nullopt)
          << label;
      EXPECT_EQ(config.feature, synthesis ? "synthesis" : "text");
      EXPECT_EQ(config.model, ProviderResolver::kDefaultModel);
      EXPECT_EQ(config.canReachProvider(), c.key || c.device) << label;
    }
  }
}

TEST(ProviderResolver, OwnKeyModeWithoutAKeyCannotReachAProvider) {
  auto store = Store::inMemory();
  store->settings().setSetting("provider_mode", "byo_key");
  store->settings().setSetting("device_id", kDevice);
  MemoryCredentials keys;
  for (const std::optional<std::string>& stored :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    keys.secret = stored;
    ProviderConfig config = ProviderResolver::resolveSynthesis(*store, keys, envOf({}));
    EXPECT_FALSE(config.apiKey.has_value());
    EXPECT_FALSE(config.deviceId.has_value());
    EXPECT_FALSE(config.canReachProvider());
  }
}

TEST(ProviderResolver, EnvironmentSetEmptyOrUnset) {
  struct Case {
    const char* mode;
    Env env;
    std::string baseURL;
    std::string synthesisModel;
    std::string textModel;
  };
  const std::string dflt = ProviderResolver::kDefaultModel;
  const Case cases[] = {
      {"proxy", {}, kRoot, dflt, dflt},
      {"proxy",
       {{"TAVRO_PROXY_URL", "http://127.0.0.1:9/api/llm/v1"}},
       "http://127.0.0.1:9/api/llm/v1",
       dflt,
       dflt},
      {"proxy", {{"TAVRO_PROXY_URL", ""}}, "", dflt, dflt},
      {"proxy", {{"OPENROUTER_BASE_URL", "https://elsewhere/v1"}}, kRoot, dflt, dflt},
      {"byo_key",
       {{"OPENROUTER_BASE_URL", "https://elsewhere/v1"}},
       "https://elsewhere/v1",
       dflt,
       dflt},
      {"byo_key", {{"OPENROUTER_BASE_URL", ""}}, "", dflt, dflt},
      {"byo_key",
       {{"TAVRO_PROXY_URL", "https://proxy/v1"}},
       ProviderResolver::kOpenRouterRoot,
       dflt,
       dflt},
      {"byo_key",
       {{"OPENROUTER_SYNTHESIS_MODEL", "anthropic/claude"}, {"OPENROUTER_TEXT_MODEL", ""}},
       ProviderResolver::kOpenRouterRoot,
       "anthropic/claude",
       ""},
      {"proxy",
       {{"OPENROUTER_SYNTHESIS_MODEL", ""}, {"OPENROUTER_TEXT_MODEL", "small/model"}},
       kRoot,
       "",
       "small/model"},
  };
  for (const Case& c : cases) {
    auto store = Store::inMemory();
    store->settings().setSetting("provider_mode", c.mode);
    MemoryCredentials keys;
    keys.secret = "sk-user";
    ProviderConfig synthesis =
        ProviderResolver::resolveSynthesis(*store, keys, envOf(c.env), kRoot);
    ProviderConfig text = ProviderResolver::resolveText(*store, keys, envOf(c.env), kRoot);
    EXPECT_EQ(synthesis.baseURL, c.baseURL) << c.mode;
    EXPECT_EQ(text.baseURL, c.baseURL) << c.mode;
    EXPECT_EQ(synthesis.model, c.synthesisModel) << c.mode;
    EXPECT_EQ(text.model, c.textModel) << c.mode;
  }
}

TEST(ProviderResolver, DeviceIdentifierValidity) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::optional<std::string> env;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"stored valid", kDevice, kDeviceUpper, kDevice},
      {"stored 63", kDevice.substr(1), kDevice, std::nullopt},
      {"stored 65", kDevice + "a", kDevice, std::nullopt},
      {"stored with g", "g" + kDevice.substr(1), kDevice, std::nullopt},
      {"stored multibyte", "\xC3\xA9" + kDevice.substr(2), kDevice, std::nullopt},
      {"absent, env upper", std::nullopt, kDeviceUpper, kDeviceUpper},
      {"empty, env valid", "", kDevice, kDevice},
      {"absent, env empty", std::nullopt, "", std::nullopt},
      {"absent, env invalid", std::nullopt, "abc", std::nullopt},
      {"absent, env unset", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto store = Store::inMemory();
    if (c.stored) store->settings().setSetting("device_id", *c.stored);
    Env env;
    if (c.env) env["TAVRO_DEVICE_ID"] = *c.env;
    EXPECT_EQ(ProviderResolver::deviceId(*store, envOf(env)), c.expected) << c.name;
    MemoryCredentials keys;
    EXPECT_EQ(ProviderResolver::resolveText(*store, keys, envOf(env), kRoot).deviceId, c.expected)
        << c.name;
  }
}

TEST(ProviderResolver, LegacyKeyMovesOnlyWhenTheCredentialStoreHoldsIt) {
  struct Case {
    const char* name;
    std::optional<std::string> inStore;
    bool refuseWrites;
    bool readBackOther;
    std::string usedKey;
    std::string settingAfter;
    std::optional<std::string> storeAfter;
  };
  const Case cases[] = {
      {"moved", std::nullopt, false, false, "sk-legacy", "", "sk-legacy"},
      {"store refuses", std::nullopt, true, false, "sk-legacy", "sk-legacy", std::nullopt},
      {"store reads back another text", std::nullopt, false, true, "sk-legacy", "sk-legacy",
       std::nullopt},
      {"store already has a key", "sk-new", false, false, "sk-new", "", "sk-new"},
      {"store holds an empty key", "", false, false, "sk-legacy", "", "sk-legacy"},
  };
  for (const Case& c : cases) {
    auto store = Store::inMemory();
    store->settings().setSetting("provider_mode", "byo_key");
    store->settings().setSetting("byok_api_key", "sk-legacy");
    MemoryCredentials keys;
    keys.secret = c.inStore;
    keys.refuseWrites = c.refuseWrites;
    keys.readBackOther = c.readBackOther;
    ProviderConfig config = ProviderResolver::resolveSynthesis(*store, keys, envOf({}));
    EXPECT_EQ(config.apiKey, c.usedKey) << c.name;
    EXPECT_EQ(store->settings().setting("byok_api_key"), c.settingAfter) << c.name;
    EXPECT_EQ(keys.secret, c.storeAfter) << c.name;
    // A second read finds the key where the first left it; the setting is read at most once
    // after a successful move.
    const int writesBefore = keys.writes;
    EXPECT_EQ(UserKeyStore::read(*store, keys), c.usedKey) << c.name;
    if (c.settingAfter.empty()) {
      EXPECT_EQ(keys.writes, writesBefore) << c.name;
    }
  }
}

TEST(ProviderResolver, WritingTheKey) {
  auto store = Store::inMemory();
  MemoryCredentials keys;
  using Outcome = CredentialStore::Outcome;
  EXPECT_EQ(UserKeyStore::write("sk-one", *store, keys), Outcome::done);
  EXPECT_EQ(UserKeyStore::read(*store, keys), "sk-one");
  EXPECT_EQ(UserKeyStore::hasKey(*store, keys), true);
  EXPECT_EQ(UserKeyStore::write("", *store, keys), Outcome::done);
  EXPECT_EQ(UserKeyStore::hasKey(*store, keys), false);
  EXPECT_EQ(UserKeyStore::read(*store, keys), std::nullopt);
  EXPECT_FALSE(keys.secret.has_value());
  EXPECT_EQ(store->settings().setting("byok_api_key"), std::nullopt);

  // A store that takes nothing: the new key is refused and kept nowhere, and removing the
  // key also clears a legacy copy that could not be moved.
  store->settings().setSetting("byok_api_key", "sk-legacy");
  keys.refuseWrites = true;
  EXPECT_EQ(UserKeyStore::write("sk-two", *store, keys), Outcome::failed);
  EXPECT_EQ(store->settings().setting("byok_api_key"), "sk-legacy");
  EXPECT_EQ(UserKeyStore::read(*store, keys), "sk-legacy");
  (void)UserKeyStore::write("", *store, keys);
  EXPECT_EQ(store->settings().setting("byok_api_key"), "");
  EXPECT_EQ(UserKeyStore::read(*store, keys), std::nullopt);
}

// The model calls read the key in the background before each request: a locked keyring
// must read as no key there, and never be asked to open (the desktop would show its unlock
// prompt every few seconds). Only the user's own save may open it.
TEST(ProviderResolver, LockedKeyringIsOpenedOnlyByTheUsersSave) {
  using Outcome = CredentialStore::Outcome;
  auto store = Store::inMemory();
  store->settings().setSetting("provider_mode", "byo_key");
  MemoryCredentials keys;
  keys.secret = "sk-stored";
  keys.locked = true;
  EXPECT_EQ(ProviderResolver::resolveSynthesis(*store, keys, envOf({})).apiKey, std::nullopt);
  EXPECT_EQ(UserKeyStore::hasKey(*store, keys), true);
  EXPECT_TRUE(keys.locked);

  // An older key in the settings is used as it is, and moves only once the item can be read.
  store->settings().setSetting("byok_api_key", "sk-legacy");
  EXPECT_EQ(ProviderResolver::resolveText(*store, keys, envOf({})).apiKey, "sk-legacy");
  EXPECT_EQ(store->settings().setting("byok_api_key"), "sk-legacy");
  EXPECT_EQ(keys.secret, "sk-stored");
  EXPECT_TRUE(keys.locked);

  EXPECT_EQ(UserKeyStore::write("sk-typed", *store, keys), Outcome::done);
  EXPECT_FALSE(keys.locked);
  EXPECT_EQ(keys.secret, "sk-typed");
  EXPECT_EQ(store->settings().setting("byok_api_key"), "");
  EXPECT_EQ(ProviderResolver::resolveSynthesis(*store, keys, envOf({})).apiKey, "sk-typed");
}

TEST(ProviderResolver, DiagnosticsURL) {
  struct Case {
    std::optional<std::string> proxy;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {std::nullopt, "https://proxy.example/api/diagnostics"},
      {"https://proxy.example:8443/api/llm/v1?tenant=a#frag",
       "https://proxy.example:8443/api/diagnostics"},
      {"http://user:pw@127.0.0.1:9000/x", "http://user:pw@127.0.0.1:9000/api/diagnostics"},
      {"", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const Case& c : cases) {
    Env env;
    if (c.proxy) env["TAVRO_PROXY_URL"] = *c.proxy;
    EXPECT_EQ(ProviderResolver::diagnosticsURL(envOf(env), kRoot), c.expected)
        << c.proxy.value_or("-");
  }
}

TEST(ProviderResolver, WithoutAProxyRootThatParsesNothingIsAsked) {
  // The build names no hosted service unless it is configured with one.
  EXPECT_STREQ(ProviderResolver::kProxyRoot, "");
  EXPECT_STREQ(ProviderResolver::kBuiltInDiagnosticsURL, "");
  struct Case {
    const char* name;
    std::string root;
    Env env;
    // The proxy base asked, or empty when nothing is.
    std::string base;
  };
  const Case cases[] = {
      {"this build", ProviderResolver::kProxyRoot, {}, ""},
      {"root that is no url", "api.example", {}, ""},
      {"root of the build", kRoot, {}, kRoot},
      {"variable without a root",
       "",
       {{"TAVRO_PROXY_URL", "http://127.0.0.1:9/v1"}},
       "http://127.0.0.1:9/v1"},
      {"variable set empty", kRoot, {{"TAVRO_PROXY_URL", ""}}, ""},
      {"variable that is no url", kRoot, {{"TAVRO_PROXY_URL", "proxy"}}, ""},
  };
  for (const Case& c : cases) {
    auto store = Store::inMemory();
    store->settings().setSetting("device_id", kDevice);
    MemoryCredentials keys;
    const bool asked = !c.base.empty();
    for (const ProviderConfig& config :
         {ProviderResolver::resolveSynthesis(*store, keys, envOf(c.env), c.root),
          ProviderResolver::resolveText(*store, keys, envOf(c.env), c.root)}) {
      EXPECT_EQ(config.baseURL, c.base) << c.name;
      EXPECT_EQ(config.deviceId.has_value(), asked) << c.name;
      EXPECT_EQ(config.canReachProvider(), asked) << c.name;
    }
    EXPECT_EQ(ProviderResolver::diagnosticsURL(envOf(c.env), c.root).has_value(), asked) << c.name;
  }
}

TEST(ProviderResolver, ReadsTheProcessEnvironmentAtEveryCall) {
  auto store = Store::inMemory();
  MemoryCredentials keys;
  ::setenv("OPENROUTER_TEXT_MODEL", "first/model", 1);
  EXPECT_EQ(ProviderResolver::resolveText(*store, keys).model, "first/model");
  ::setenv("OPENROUTER_TEXT_MODEL", "", 1);
  EXPECT_EQ(ProviderResolver::resolveText(*store, keys).model, "");
  ::unsetenv("OPENROUTER_TEXT_MODEL");
  EXPECT_EQ(ProviderResolver::resolveText(*store, keys).model, ProviderResolver::kDefaultModel);
}

}  // namespace
}  // namespace tavro
