// The settings, permissions and data facade of a real core on a real database.
#include <gtest/gtest.h>

#include "support/CoreWorld.h"
#include "support/MemoryCredentials.h"
#include "support/RawSqlite.h"
#include "synthesis/NetworkLog.h"

using namespace tavro;
using namespace tavro::test;

namespace {

// Routes the core's credentials to an in-memory keyring, kept as keys so tests can preset its
// secret and its flags (locked, refuseUnlock, missing, refuseChanges) and read what reached it.
// Each test calls makeCore itself, after setting keys up.
class Settings : public CoreWorld {
 protected:
  void SetUp() override {
    keys = std::make_shared<MemoryCredentials>();
    credentials = keys;
  }
  std::shared_ptr<MemoryCredentials> keys;
};

// Each case stores a mode and an address, then reads them back. A missing or empty mode shows as
// "proxy", and so does "local". "byo_key" and the unknown "something-else" show as stored. An
// empty address shows as none, while a single space stays.
TEST_F(Settings, ProviderSettingsReadBackAsThePageShowsThem) {
  struct Case {
    std::optional<std::string> mode, url;
    std::string shownMode;
    std::optional<std::string> shownUrl;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "proxy", std::nullopt},
      {"", "", "proxy", std::nullopt},
      {"local", "https://llm.example/v1", "proxy", "https://llm.example/v1"},
      {"byo_key", std::nullopt, "byo_key", std::nullopt},
      {"something-else", " ", "something-else", " "},
  };
  auto core = makeCore();
  for (const Case& c : cases) {
    // The first case finds nothing stored; later ones store an empty text for "none".
    if (c.mode || &c != &cases.front())
      core->store().settings().setSetting("provider_mode", c.mode.value_or(""));
    if (c.url || &c != &cases.front())
      core->store().settings().setSetting("byok_base_url", c.url.value_or(""));
    const ProviderSettingsView view = core->providerSettings();
    // The streamed mode names the failing case, with "-" standing for the case that stores
    // nothing.
    EXPECT_EQ(view.mode, c.shownMode) << c.mode.value_or("-");
    EXPECT_EQ(view.byokBaseUrl, c.shownUrl) << c.mode.value_or("-");
    // No case ever stores a key, so hasKey stays false throughout.
    EXPECT_FALSE(view.hasKey);
  }
}

// A full save returns ok with the keyring message and puts the key only into credentials. The LIKE
// count proves that no setting row contains it.
TEST_F(Settings, SavingWritesOnlyWhatIsGivenAndTheKeyOnlyToTheKeyring) {
  auto core = makeCore();
  ProviderSettingsResult r =
      core->setProviderSettings({"byo_endpoint", "https://llm.example/v1", "sk-or-typed"});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.message, "Saved. The key is stored in your login keyring.");
  EXPECT_EQ(keys->secret, "sk-or-typed");
  EXPECT_TRUE(core->providerSettings().hasKey);
  EXPECT_EQ(query("SELECT COUNT(*) FROM setting WHERE value LIKE '%sk-or-typed%'"),
            std::vector<std::string>{"0"});

  // Only the mode: the address and the key stay.
  r = core->setProviderSettings({"proxy", std::nullopt, std::nullopt});
  EXPECT_TRUE(r.ok);
  // The view compares as a whole: mode "proxy", the earlier address kept, and a key still present.
  EXPECT_EQ(core->providerSettings(),
            (ProviderSettingsView{"proxy", std::string("https://llm.example/v1"), true}));
  EXPECT_EQ(keys->secret, "sk-or-typed");

  // Clearing the key checks that no item is left, and says so when one is.
  keys->refuseChanges = true;
  // An empty key asks for removal, whereas nullopt leaves the key alone. With refuseChanges set
  // the removal fails and hasKey stays true; once the flag is cleared the same call succeeds.
  r = core->setProviderSettings({std::nullopt, std::nullopt, std::string("")});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "The key is still in your login keyring: it could not be removed.");
  EXPECT_TRUE(core->providerSettings().hasKey);
  keys->refuseChanges = false;
  r = core->setProviderSettings({std::nullopt, std::nullopt, std::string("")});
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(core->providerSettings().hasKey);
}

// The preset secret stays in a keyring that is locked and refuses to unlock, so saving a new key
// fails with the locked message and the old secret survives.
TEST_F(Settings, ALockedOrMissingKeyringIsSaidPlainly) {
  keys->secret = "sk-old";
  keys->locked = true;
  keys->refuseUnlock = true;
  // A locked item still counts as a stored key for the page (the model calls see none).
  auto fresh = makeCore();
  EXPECT_TRUE(fresh->providerSettings().hasKey);
  ProviderSettingsResult r = fresh->setProviderSettings({"byo_key", std::nullopt, "sk-new"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "Your login keyring stayed locked, so the key was not saved.");
  EXPECT_EQ(keys->secret, "sk-old");

  // Once no keyring answers at all, the save fails with its own message and hasKey reads false. No
  // setting row holds the new key either.
  keys->missing = true;
  r = fresh->setProviderSettings({std::nullopt, std::nullopt, "sk-new"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message,
            "No keyring answers on this computer, so the key was not saved. Tavro keeps keys "
            "only in your login keyring; nothing was stored.");
  EXPECT_FALSE(fresh->providerSettings().hasKey);
  EXPECT_EQ(query("SELECT COUNT(*) FROM setting WHERE value LIKE '%sk-new%'"),
            std::vector<std::string>{"0"});
}

// A save the keyring refuses changes nothing: the mode and address stay with the key that
// still works.
TEST_F(Settings, ARefusedKeyLeavesThePreviousProviderInPlace) {
  // Each case first saves an old mode, address and key, then sets the failing flags and saves new
  // values. Every failure must mention "key" and leave the mode, the address and the secret
  // exactly as they were; "removal refused" uses an empty key.
  struct Case {
    const char* name;
    bool locked, missing, refuseChanges;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"locked", true, false, false, "sk-new"},
      {"no keyring", false, true, false, "sk-new"},
      {"refused", false, false, true, "sk-new"},
      {"removal refused", false, false, true, ""},
  };
  for (const Case& c : cases) {
    // A fresh keyring and core per case keep one case's flags from reaching the next. The first
    // save rewrites the stored settings, so each case starts from the old values.
    keys = std::make_shared<MemoryCredentials>();
    credentials = keys;
    auto core = makeCore();
    ASSERT_TRUE(core->setProviderSettings({"byo_endpoint", "https://old.example/v1", "sk-old"}).ok);
    keys->locked = c.locked;
    keys->refuseUnlock = c.locked;
    keys->missing = c.missing;
    keys->refuseChanges = c.refuseChanges;
    const ProviderSettingsResult r =
        core->setProviderSettings({"byo_key", "https://new.example/v1", c.key});
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.message.find("key"), std::string::npos) << c.name << ": " << r.message;
    EXPECT_EQ(core->store().settings().setting("provider_mode"), "byo_endpoint") << c.name;
    EXPECT_EQ(core->store().settings().setting("byok_base_url"), "https://old.example/v1")
        << c.name;
    EXPECT_EQ(keys->secret, "sk-old") << c.name;
  }
}

// A first core leaves a key in the byok_api_key setting and is destroyed at the end of the block.
// By the time the next core reports hasKey, the key has moved into the keyring and the setting is
// empty.
TEST_F(Settings, AnOlderKeyInTheSettingsMovesToTheKeyring) {
  {
    auto seed = makeCore();
    seed->store().settings().setSetting("byok_api_key", "sk-legacy");
  }
  auto core = makeCore();
  EXPECT_TRUE(core->providerSettings().hasKey);
  EXPECT_EQ(keys->secret, "sk-legacy");
  EXPECT_EQ(core->store().settings().setting("byok_api_key"), "");
}

// The accessibility bus first, then screen capture, for which no settings pane exists on
// Linux; both grants are published afterwards.
TEST_F(Settings, PermissionsAreRequestedInOrderAndPublished) {
  // This fake logs every call in order. The accessibility prompt grants accessibility, and the
  // screen request returns false. Because "settings" is absent from the expected calls, the
  // screen-recording settings pane is never opened.
  struct Recording : FakePermissions {
    std::vector<std::string> calls;
    bool promptAccessibility() override {
      calls.emplace_back("accessibility");
      grants.accessibility = true;
      return true;
    }
    bool requestScreenRecording() override {
      calls.emplace_back("screen");
      return false;
    }
    void openScreenRecordingSettings() override { calls.emplace_back("settings"); }
    PermissionStatus status() override {
      calls.emplace_back("status");
      return grants;
    }
  };
  auto recording = std::make_shared<Recording>();
  recording->grants = {false, false};
  permissions = recording;
  auto core = makeCore();
  // Calls made while makeCore builds the core are cleared, so only those from requestPermissions
  // are compared.
  recording->calls.clear();
  core->requestPermissions();
  EXPECT_EQ(recording->calls, (std::vector<std::string>{"accessibility", "screen", "status"}));
  // The published state is the status read last: accessibility granted, screen capture not.
  EXPECT_EQ(core->state().permissions, (PermissionStatus{true, false}));
}

TEST_F(Settings, OfflineStopsModelCallsAndIsNeverStored) {
  auto core = makeCore();
  frames(core->store(), tenAm - 10 * kMinute, 3, "Code", "main.rs");
  core->setOffline(true);
  EXPECT_TRUE(core->state().offline);
  // Offline synthesis returns errorCode "offline" without sending a request. The query shows that
  // no setting key mentioning offline was written.
  const SessionSummary s = core->synthesizeCached(dayStart, tenAm);
  EXPECT_EQ(s.errorCode, "offline");
  EXPECT_TRUE(chat.bodies().empty());
  EXPECT_TRUE(query("SELECT key FROM setting WHERE key LIKE '%offline%'").empty());
  core->setOffline(false);
  EXPECT_FALSE(core->state().offline);
}

TEST_F(Settings, ProjectChangesDropTheCachedSummaries) {
  auto core = makeCore();
  frames(core->store(), tenAm - 10 * kMinute, 3, "Code", "main.rs");
  const auto cached = [&] { return !query("SELECT from_ms FROM synth_cache").empty(); };
  const int64_t client =
      core->createClient({.name = "Acme", .defaultRate = 120.0, .currency = "EUR"});
  ASSERT_GT(client, 0);
  Project project;
  project.clientId = client;
  project.name = "Site";
  project.description = "ignored on creation";
  project.currency = "EUR";
  project.hints.keywords = {"landing"};
  const int64_t id = core->createProject(project);
  ASSERT_GT(id, 0);
  // createProject ignores the description it is given, so the listed project has none.
  EXPECT_EQ(core->listProjects().at(0).description, std::nullopt);

  core->synthesizeCached(dayStart, tenAm);
  EXPECT_TRUE(core->updateClient({.id = client,
                                  .name = "Acme Inc",
                                  .defaultRate = 130.0,
                                  .currency = "EUR",
                                  .roundingIncrementMin = 15,
                                  .roundingMode = RoundingMode::up}));
  // Updating a project drops the cached summaries and keeps its hint keywords.
  EXPECT_TRUE(cached());  // editing a client changes no summary
  project.id = id;
  project.name = "Landing site";
  EXPECT_TRUE(core->updateProject(project));
  EXPECT_FALSE(cached());
  EXPECT_EQ(core->listProjects().at(0).hints.keywords, std::vector<std::string>{"landing"});

  // Hints enter the prompt, so a summary written with the old ones is not served again.
  core->synthesizeCached(dayStart, tenAm);
  Hints moreHints = project.hints;
  moreHints.keywords.emplace_back("checkout");
  EXPECT_TRUE(core->updateProjectHints(id, moreHints));
  EXPECT_FALSE(cached());
  core->synthesizeCached(dayStart, tenAm);
  // The last request's first message must carry the keywords joined as "landing, checkout".
  const std::string system = chat.bodies().back()["messages"][0]["content"];
  EXPECT_NE(system.find("landing, checkout"), std::string::npos);

  // Without an id, both updateProject and updateClient return false.
  Project noId = project;
  noId.id.reset();
  EXPECT_FALSE(core->updateProject(noId));
  EXPECT_FALSE(core->updateClient({.name = "X", .currency = "EUR"}));

  // Archiving a client also hides its projects and drops the caches.
  core->synthesizeCached(dayStart, tenAm);
  EXPECT_TRUE(core->archiveClient(client));
  EXPECT_TRUE(core->listClients().empty());
  EXPECT_TRUE(core->listProjects().empty());
  EXPECT_FALSE(cached());
}

// The pages say "Saved" only when the store kept the change. A database that refuses the
// write (here a trigger, as a constraint or a read-only file would) leaves every row as it
// was and reads as not saved; archiving a client whose projects cannot be archived leaves
// the client too.
TEST_F(Settings, WritesTheDatabaseRefusesAreNotReportedAsSaved) {
  auto core = makeCore();
  const int64_t client = core->createClient({.name = "Acme", .currency = "EUR"});
  Project project;
  project.clientId = client;
  project.name = "Site";
  project.currency = "EUR";
  project.hints.keywords = {"landing"};
  project.id = core->createProject(project);
  ASSERT_GT(*project.id, 0);

  // Each case names the write under test, the table whose trigger refuses updates, and the call to
  // make. For archiveClient the refusal sits on project, so the client row must not change either.
  struct Case {
    const char* write;
    const char* refusingTable;
    std::function<bool()> run;
  };
  const std::vector<Case> cases = {
      {"updateClient", "client",
       [&] { return core->updateClient({.id = client, .name = "Acme Inc", .currency = "EUR"}); }},
      {"updateProject", "project",
       [&] {
         Project renamed = project;
         renamed.name = "Landing site";
         return core->updateProject(renamed);
       }},
      {"updateProjectHints", "project",
       [&] {
         Hints hints = project.hints;
         hints.keywords.emplace_back("copy");
         return core->updateProjectHints(*project.id, hints);
       }},
      {"archiveClient", "project", [&] { return core->archiveClient(client); }},
  };
  // A snapshot of the client and project rows, including hints_json, taken before each case and
  // compared after it.
  const auto rows = [&] {
    std::vector<std::string> out = query("SELECT name, archived FROM client");
    for (std::string& row : query("SELECT name, archived, hints_json FROM project")) {
      out.push_back(std::move(row));
    }
    return out;
  };
  // A second connection to the same database file adds and drops the trigger outside the core.
  RawSqlite db(dataDir + "/tavro-raw.sqlite");
  for (const Case& c : cases) {
    const auto before = rows();
    // The trigger aborts any UPDATE on the table, so the call must return false and leave the rows
    // as they were. After the trigger is dropped the same call succeeds and the rows change. Each
    // case starts from the rows the previous one left.
    db.exec(std::string("CREATE TRIGGER refuse BEFORE UPDATE ON ") + c.refusingTable +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(c.run()) << c.write;
    EXPECT_EQ(rows(), before) << c.write;
    db.exec("DROP TRIGGER refuse");
    EXPECT_TRUE(c.run()) << c.write;
    EXPECT_NE(rows(), before) << c.write;
  }
}

TEST_F(Settings, ProfileAndAppearanceAreStoredAsGiven) {
  auto core = makeCore();
  EXPECT_EQ(core->profileRole(), "");
  // The role is stored untrimmed, as "  Engineer ".
  EXPECT_TRUE(core->setProfileRole("  Engineer "));
  EXPECT_TRUE(core->setProfileSummary("Builds billing systems"));
  EXPECT_EQ(core->profileRole(), "  Engineer ");
  core->setAppearance(AppearancePreference::dark);
  EXPECT_EQ(core->state().appearance, AppearancePreference::dark);
  // The appearance shows in state at once, but the setting is read only after background work has
  // drained.
  core->drainBackgroundWork();
  EXPECT_EQ(core->store().settings().setting("appearance"), "dark");
  // The profile reaches the summary prompt trimmed and joined.
  frames(core->store(), tenAm - 10 * kMinute, 3, "Code", "main.rs");
  core->synthesizeCached(dayStart, tenAm);
  const std::string system = chat.bodies().at(0)["messages"][0]["content"];
  // In the prompt the role arrives trimmed and joined to the summary with ". ".
  EXPECT_NE(system.find("Engineer. Builds billing systems"), std::string::npos);
}

}  // namespace
