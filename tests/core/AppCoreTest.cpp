/*
 * Tests the application core end to end: how it prepares its data folder, database and
 * installation identifier on start, and how it falls back to an in-memory store with a stated
 * reason when the file cannot be used. It also covers how failing saves are reported, recording
 * state with the termination guard, and diagnostics that are sent only with consent. The fixture
 * builds every part from fakes inside a temporary folder, and loops start only when a test asks
 * for them. Work the core posts to its main thread waits in a manual executor until a test calls
 * runPending, so most state checks follow such a call. Changes are observed through a listener
 * that collects StateField values.
 */
#include "core/AppCore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "support/FakeCapture.h"
#include "support/FakeClock.h"
#include "support/FakePlatform.h"
#include "support/FakeSleeper.h"
#include "support/LoopbackServer.h"
#include "support/ManualExecutor.h"
#include "support/RawSqlite.h"
#include "support/ReadOnlyPath.h"
#include "support/TempDir.h"
#include "synthesis/Diagnostics.h"

using namespace tavro;
using namespace tavro::test;
namespace fs = std::filesystem;

namespace {

// The fake clock starts at this instant and stands still unless advanced; recordingSinceMs and
// capture timestamps are compared against it.
constexpr int64_t kNow = 1'700'000'000'000;

// Returns only the permission bits, or 0 when stat fails, so a missing path never matches an
// expected mode.
mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// A missing file yields an empty string; tests use the text to prove a database file is
// byte-for-byte unchanged.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A core on a data folder inside a temporary folder, with fake platform parts and no
// loops unless a test starts them.
class AppCoreTest : public ::testing::Test {
 protected:
  // Every call builds a fresh bundle that shares the fixture's fakes, so a test can inspect them
  // after the core has used them; with loops false no background loop runs.
  AppCoreParts parts(bool loops = false) {
    return AppCoreParts{
        .dataDir = dataDir,
        .mainThread = main.executor(),
        .clock = clock,
        .sleeper = sleeper,
        .environment = env,
        .collector = collector,
        .shotter = screen,
        .recognizer = recognizer,
        .permissions = permissions,
        .terminationGuard = guard,
        .randomBytes = [this](std::size_t n) -> std::optional<std::vector<std::uint8_t>> {
          // Clearing randomWorks makes the random source fail; otherwise every byte is 0xab, so 32
          // bytes hex-encode to "ab" repeated 32 times.
          if (!randomWorks) return std::nullopt;
          return std::vector<std::uint8_t>(n, 0xab);
        },
        .startLoops = loops,
    };
  }
  // Settings written into a database file before the core opens it.
  void presetSettings(const std::vector<std::pair<std::string, std::string>>& settings) {
    { Store seeded(dbPath); }
    // The Store opened and closed just above creates the schema, so the setting table exists
    // before raw rows are written.
    RawSqlite raw(dbPath);
    for (const auto& [key, value] : settings) {
      std::ostringstream sql;
      // INSERT OR REPLACE lets a preset override any row already stored under the same key.
      sql << "INSERT OR REPLACE INTO setting (key, value) VALUES ('" << key << "', '" << value
          << "')";
      raw.exec(sql.str());
    }
  }
  // Each query opens its own raw connection, so it sees only what the core has committed to the
  // file.
  std::vector<std::string> query(const std::string& sql) { return RawSqlite(dbPath).query(sql); }

  TempDir tmp;
  // The folder is not created here; the first-start test relies on the core creating it.
  std::string dataDir = tmp.file("app.tavro.desktop");
  std::string dbPath = dataDir + "/tavro-raw.sqlite";
  // Work posted to the main thread piles up here and runs on the test thread only when runPending
  // is called.
  ManualExecutor main;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNow);
  std::shared_ptr<FakeSleeper> sleeper = std::make_shared<FakeSleeper>(nullptr, true);
  // TMPDIR points into the temporary folder, so a temporary store's private frames folder lands
  // where the test can inspect it and where it gets cleaned up.
  std::shared_ptr<MapEnvironment> env = std::make_shared<MapEnvironment>(
      std::map<std::string, std::string>{{"TAVRO_WORKSPACE_ROOTS", ""}, {"TMPDIR", tmp.path()}});
  std::shared_ptr<FakeWindowCollector> collector = std::make_shared<FakeWindowCollector>();
  std::shared_ptr<FakeScreenCapturer> screen = std::make_shared<FakeScreenCapturer>();
  std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
  std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
  std::shared_ptr<FakeTerminationGuard> guard = std::make_shared<FakeTerminationGuard>();
  bool randomWorks = true;
};

TEST_F(AppCoreTest, FirstStartOnAnEmptyFolder) {
  AppCore core(parts());
  // The core creates the data folder, the screenshots folder and the database, each accessible to
  // the owner only.
  EXPECT_EQ(modeOf(dataDir), 0700u);
  EXPECT_EQ(modeOf(dataDir + "/screenshots"), 0700u);
  EXPECT_EQ(modeOf(dbPath), 0600u);
  EXPECT_EQ(core.shotsDir(), dataDir + "/screenshots");

  // Sixty-four lowercase hex digits: the 32 random bytes hex-encoded.
  const auto id = query("SELECT value FROM setting WHERE key='device_id'");
  ASSERT_EQ(id.size(), 1u);
  EXPECT_TRUE(std::regex_match(id[0], std::regex("[0-9a-f]{64}"))) << id[0];
  // Seeded like any new database: the categories are there.
  EXPECT_FALSE(query("SELECT name FROM category").empty());

  // A fresh start is not recording, has no consent, follows the system appearance, and reports
  // both permissions as the fake grants them.
  const AppState& s = core.state();
  EXPECT_FALSE(s.recording);
  EXPECT_FALSE(s.diagnosticsConsent);
  EXPECT_EQ(s.appearance, AppearancePreference::system);
  EXPECT_EQ(s.recordingSinceMs, 0);
  EXPECT_EQ(s.permissions, (PermissionStatus{true, true}));
  EXPECT_FALSE(s.storeTemporary);
  EXPECT_TRUE(s.storeProblem.empty());
}

TEST_F(AppCoreTest, ConsentAndAppearanceAreReadExactly) {
  struct Case {
    std::string consent, appearance;
    bool consented;
    AppearancePreference preference;
  };
  // Only an exact "1" counts as consent, and only an exact lowercase name selects an appearance;
  // "yes", "Dark" or a trailing space fall back to off and system.
  const std::vector<Case> cases = {
      {"1", "dark", true, AppearancePreference::dark},
      {"0", "light", false, AppearancePreference::light},
      {"", "", false, AppearancePreference::system},
      {"yes", "Dark", false, AppearancePreference::system},
      {"1 ", "system", false, AppearancePreference::system},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty data folder so the previous case's database cannot carry
    // over.
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    presetSettings({{"diagnostics_consent", c.consent}, {"appearance", c.appearance}});
    AppCore core(parts());
    EXPECT_EQ(core.state().diagnosticsConsent, c.consented) << c.consent;
    EXPECT_EQ(core.state().appearance, c.preference) << c.appearance;
  }
}

TEST_F(AppCoreTest, AnInstallationIdentifierIsMadeOnceAndNeverReplaced) {
  fs::create_directories(dataDir);
  // A stored identifier is kept even though it is not hex; the core does not validate its
  // contents.
  presetSettings({{"device_id", "not-hex-but-ours"}});
  { AppCore core(parts()); }
  EXPECT_EQ(query("SELECT value FROM setting WHERE key='device_id'"),
            (std::vector<std::string>{"not-hex-but-ours"}));

  // An empty identifier counts as none.
  RawSqlite(dbPath).exec("UPDATE setting SET value='' WHERE key='device_id'");
  { AppCore core(parts()); }
  std::string expected;
  // 32 bytes of 0xab give "ab" 32 times, 64 characters in all.
  for (int i = 0; i < 32; ++i) expected += "ab";
  EXPECT_EQ(query("SELECT value FROM setting WHERE key='device_id'"),
            (std::vector<std::string>{expected}));
}

TEST_F(AppCoreTest, WithoutRandomBytesNoIdentifierIsStoredAndTheNextStartTriesAgain) {
  randomWorks = false;
  { AppCore core(parts()); }
  // With no random bytes the row is absent rather than empty, so the next start sees no identifier
  // and tries again.
  EXPECT_TRUE(query("SELECT value FROM setting WHERE key='device_id'").empty());
  randomWorks = true;
  { AppCore core(parts()); }
  EXPECT_EQ(query("SELECT length(value) FROM setting WHERE key='device_id'"),
            (std::vector<std::string>{"64"}));
}

TEST_F(AppCoreTest, AnUnusableDatabaseFileGivesATemporaryStoreThatSaysWhy) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const std::vector<Case> cases = {
      {"a folder", [&] { fs::create_directories(dbPath); }},
      {"not a database", [&] { std::ofstream(dbPath) << std::string(4096, 'x'); }},
  };
  for (const auto& c : cases) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    c.spoil();
    std::string privateShots;
    {
      AppCore core(parts());
      // Lets the core's posted state updates land before the state is read.
      main.runPending();
      const AppState& s = core.state();
      EXPECT_TRUE(s.storeTemporary) << c.name;
      // The problem text begins with the database path and ": ", and the size check requires at
      // least one more character of reason after that.
      EXPECT_EQ(s.storeProblem.rfind(dbPath + ": ", 0), 0u) << s.storeProblem;
      EXPECT_GT(s.storeProblem.size(), dbPath.size() + 2) << c.name;

      // Frames of this run go to a private folder outside the data folder.
      privateShots = core.shotsDir();
      // A temporary store keeps its frames in a folder under TMPDIR, owner-only.
      EXPECT_EQ(privateShots.rfind(tmp.path() + "/tavro-frames-", 0), 0u) << privateShots;
      EXPECT_EQ(modeOf(privateShots), 0700u);

      // The run still records, into memory.
      core.startRecording();
      EXPECT_TRUE(core.state().recording);
      // A nonzero row id shows captures are still stored, here in memory.
      EXPECT_NE(core.store().frames().insertCapture(RawCapture("Editor", "x", kNow)), 0);
      // The identifier is generated into the in-memory store as well.
      EXPECT_EQ(core.store().settings().setting("device_id")->size(), 64u) << c.name;
    }
    // Destroying the core removes the private frames folder.
    EXPECT_FALSE(fs::exists(privateShots)) << c.name;
  }
  // The file that was there is left as it was.
  EXPECT_EQ(fileText(dbPath), std::string(4096, 'x'));
}

// Permissions are narrowed to the owner, and never widened: a folder or database the user
// made read-only stays so.
TEST_F(AppCoreTest, PermissionsAreOnlyEverNarrowed) {
  struct Case {
    mode_t folder, shots, database;
    mode_t folderAfter, shotsAfter, databaseAfter;
  };
  // Modes before, then after: owner bits are kept and group and other bits are cleared, so 0755
  // becomes 0700, 0640 becomes 0600, 0711 becomes 0700, and read-only 0500 and 0400 are never
  // raised to 0700 and 0600.
  const std::vector<Case> cases = {
      {0755, 0777, 0644, 0700, 0700, 0600},
      {0500, 0500, 0400, 0500, 0500, 0400},
      {0750, 0711, 0640, 0700, 0700, 0600},
  };
  // At the end of each case the folder is set back to 0700 so that remove_all can clear a folder
  // that was made read-only.
  for (const Case& c : cases) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir + "/screenshots");
    { Store seeded(dbPath); }
    ::chmod(dbPath.c_str(), c.database);
    ::chmod((dataDir + "/screenshots").c_str(), c.shots);
    ::chmod(dataDir.c_str(), c.folder);
    { AppCore core(parts()); }
    // std::oct prints the starting mode in octal when a check fails.
    EXPECT_EQ(modeOf(dataDir), c.folderAfter) << std::oct << c.folder;
    EXPECT_EQ(modeOf(dataDir + "/screenshots"), c.shotsAfter) << std::oct << c.shots;
    EXPECT_EQ(modeOf(dbPath), c.databaseAfter) << std::oct << c.database;
    ::chmod(dataDir.c_str(), 0700);
  }
}

// A database that opens but takes no writes would lose the whole run in silence: the run
// goes to memory with the warning, as for one that cannot be opened, and the file is left
// exactly as it was.
TEST_F(AppCoreTest, ADatabaseThatCannotBeWrittenRunsInMemoryAndIsLeftAlone) {
  // The first pass makes the database file refuse writes, the second its folder.
  for (const bool folder : {false, true}) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    presetSettings({{"appearance", "dark"}});
    // A snapshot of the file's bytes, compared after the core is gone.
    const std::string before = fileText(dbPath);
    {
      ReadOnlyPath readOnly(folder ? dataDir : dbPath);
      // Skipped where permission bits cannot make a path refuse writes, rather than passing
      // without testing anything.
      if (!readOnly.works) GTEST_SKIP() << "cannot make a path refuse writes here";
      AppCore core(parts());
      main.runPending();
      EXPECT_TRUE(core.state().storeTemporary) << folder;
      EXPECT_EQ(core.state().storeProblem.rfind(dbPath + ": ", 0), 0u) << core.state().storeProblem;
      core.startRecording();
      // The capture goes into the in-memory store.
      EXPECT_NE(core.store().frames().insertCapture(RawCapture("Editor", "x", kNow)), 0);
    }
    EXPECT_EQ(fileText(dbPath), before) << folder;
    // No capture reached the file.
    EXPECT_EQ(query("SELECT COUNT(*) FROM raw_capture"), (std::vector<std::string>{"0"}));
  }
}

// While writes fail the user is told why, until a write goes through again.
TEST_F(AppCoreTest, AFailingWriteIsToldUntilWritesGoThroughAgain) {
  AppCore core(parts());
  main.runPending();
  EXPECT_EQ(core.state().saveProblem, "");
  std::vector<StateField> changes;
  // Collects each changed field, so the test can check how often the save problem is announced.
  core.setListener([&](StateField f) { changes.push_back(f); });
  {
    // No journal can be made beside the database.
    ReadOnlyPath readOnly(dataDir);
    if (!readOnly.works) GTEST_SKIP() << "cannot make a folder refuse writes here";
    // The write fails and setProfileRole reports false; the message itself arrives through posted
    // work, hence runPending.
    EXPECT_FALSE(core.setProfileRole("Designer"));
    main.runPending();
    EXPECT_EQ(core.state().saveProblem, "Tavro can't save: its database is read-only");
    // Told once, however often it fails.
    EXPECT_FALSE(core.setProfileRole("Designer"));
    main.runPending();
  }
  // The read-only block has ended, so the folder takes writes again.
  EXPECT_TRUE(core.setProfileRole("Designer"));
  main.runPending();
  EXPECT_EQ(core.state().saveProblem, "");
  // Exactly two saveProblem changes: one set on the first failure and one cleared on the success.
  // The repeated failure announces nothing.
  EXPECT_EQ(changes, (std::vector<StateField>{StateField::saveProblem, StateField::saveProblem}));
}

// Waits of the capture loop's length pass after a millisecond of real time; every other
// wait lasts until its loop is stopped. The live summary loop waits as long and runs along.
class OnlyFiveSecondWaitsPass : public Sleeper {
 public:
  // The predicate is never true, so the wait ends only on its time limit or a stop request. A 5000
  // ms wait lasts 1 ms, and any other lasts until stopped. Returning false on stop lets a loop
  // tell a stop from a finished wait.
  bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) override {
    // Nothing ever notifies this mutex and condition variable, so they can be local; only the stop
    // token wakes the wait.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    const auto limit =
        duration.count() == 5000 ? std::chrono::milliseconds(1) : std::chrono::milliseconds::max();
    wake.wait_for(lock, stop, limit, [] { return false; });
    return !stop.stop_requested();
  }
};

// The capture count comes with the state: the looks of this recording the database took,
// counted as the capture loop stores them, from zero at each start.
TEST_F(AppCoreTest, TheCaptureCountFollowsTheLooksStoredSinceTheRecordingStarted) {
  // Where the screenshots go, a file: the looks are stored all the same, and the user is
  // told that the frames are not.
  fs::create_directories(dataDir);
  // A file stands where the screenshots folder should be.
  std::ofstream(dataDir + "/screenshots") << "not a folder";
  AppCoreParts p = parts(/*loops=*/true);
  // The sleeper is replaced before the core is built, so its loops use it from the start.
  p.sleeper = std::make_shared<OnlyFiveSecondWaitsPass>();
  AppCore core(p);
  core.startRecording();
  main.runPending();
  EXPECT_EQ(core.state().captureCount, 0);
  EXPECT_EQ(core.state().saveProblem, "");
  // The clock stands still: a look is stored only when the window changed. Typing keeps
  // the looks five seconds apart.
  collector->idle = 0.5;
  collector->keyIdle = 0.5;
  int window = 0;
  // Shows a new window title, then polls up to 2000 times at 2 ms (about four seconds), running
  // main-thread work so count updates land, and reports whether the condition came true.
  const auto nextWindowUntil = [&](const std::function<bool()>& done) {
    collector->show("Browser", "Tab " + std::to_string(++window));
    for (int i = 0; i < 2000 && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      main.runPending();
    }
    return done();
  };
  // Each new window stores one more look, so the count reaches 1, 2 and 3 in turn.
  for (int64_t looks = 1; looks <= 3; ++looks) {
    ASSERT_TRUE(nextWindowUntil([&] { return core.state().captureCount == looks; }));
  }
  EXPECT_EQ(core.state().saveProblem,
            "Tavro can't save screenshots: their folder is missing or is a file");

  // Told no longer once a frame is saved again.
  fs::remove(core.shotsDir());
  // Replaces the file with a real folder; the next frame saved there clears the message.
  fs::create_directory(core.shotsDir());
  ASSERT_TRUE(nextWindowUntil([&] { return core.state().saveProblem.empty(); }));

  // Every look the database took is counted, once the loops are still.
  core.shutdown();
  main.runPending();
  // At least three, since the last window may have been stored more than once.
  EXPECT_GE(core.state().captureCount, 3);
  // Rows stamped at or after the start of recording match the reported count.
  EXPECT_EQ(query("SELECT COUNT(*) FROM raw_capture WHERE ts >= " +
                  std::to_string(core.state().recordingSinceMs)),
            (std::vector<std::string>{std::to_string(core.state().captureCount)}));
  core.stopRecording();
  core.startRecording();
  // The count restarts at zero with each new recording.
  EXPECT_EQ(core.state().captureCount, 0);
}

TEST_F(AppCoreTest, AnalyticsHashIsSixteenHexDigitsOfTheSaltedIdentifier) {
  // Fixed expected values: an absent identifier and an empty one hash differently, and a salt can
  // be passed as a second argument.
  EXPECT_EQ(AppCore::analyticsHash(std::nullopt), "d78fdea4060b39aa");
  EXPECT_EQ(AppCore::analyticsHash(std::string()), "760f958b300bd139");
  EXPECT_EQ(AppCore::analyticsHash(std::string("abc"), "|test-salt"), "7b7cf95fc1c2d0bc");
}

// This fixture sets no proxy URL: consent is still stored, but no diagnostics queue file is
// written.
TEST_F(AppCoreTest, ABuildWithoutAServiceStoresConsentButQueuesNothing) {
  AppCore core(parts());
  core.setDiagnosticsConsent(true);
  // Waits for the consent write, which runs in the background.
  core.drainBackgroundWork();
  core.diagnostics().reportDegraded("synthesis", "offline", {});
  core.diagnostics().waitForPasses();
  EXPECT_EQ(query("SELECT value FROM setting WHERE key='diagnostics_consent'"),
            (std::vector<std::string>{"1"}));
  EXPECT_TRUE(core.state().diagnosticsConsent);
  EXPECT_FALSE(fs::exists(dataDir + "/" + Diagnostics::kQueueFileName));
}

// Diagnostics uploads go to a loopback peer named through the proxy variable.
class AppCoreConsentTest : public AppCoreTest {
 protected:
  void SetUp() override {
    // The handler is registered before start, so the first upload is caught.
    server.server().Post("/api/diagnostics",
                         [this](const httplib::Request& req, httplib::Response& res) {
                           // Runs on the server's thread; the mutex guards bodies against reads
                           // from the test thread.
                           std::lock_guard lock(mutex);
                           bodies.push_back(req.body);
                           res.status = 200;
                         });
    server.start();
    // Only the path /api/diagnostics answers on this server, so uploads land there even though the
    // proxy URL names another path.
    env->set("TAVRO_PROXY_URL", server.url("/api/llm/v1"));
  }
  // Returns a copy so the caller reads it without holding the lock.
  std::vector<std::string> received() {
    std::lock_guard lock(mutex);
    return bodies;
  }

  testsupport::LoopbackServer server;
  std::mutex mutex;
  std::vector<std::string> bodies;
};

TEST_F(AppCoreConsentTest, SwitchingOnSendsTheQueueAndOffDeletesIt) {
  fs::create_directories(dataDir);
  const std::string queue = dataDir + "/" + Diagnostics::kQueueFileName;
  // A queued report left by an earlier run.
  std::ofstream(queue) << "{\"reportType\":\"left_by_an_earlier_run\"}\n";
  AppCore core(parts());
  std::vector<StateField> changes;
  core.setListener([&](StateField f) { changes.push_back(f); });

  // Order matters: the consent write finishes in the background, then the upload passes, then the
  // main-thread state update.
  core.setDiagnosticsConsent(true);
  core.drainBackgroundWork();
  core.diagnostics().waitForPasses();
  main.runPending();
  EXPECT_EQ(query("SELECT value FROM setting WHERE key='diagnostics_consent'"),
            (std::vector<std::string>{"1"}));
  // One upload, carrying the leftover report.
  ASSERT_EQ(received().size(), 1u);
  EXPECT_NE(received()[0].find("left_by_an_earlier_run"), std::string::npos);
  EXPECT_TRUE(core.state().diagnosticsConsent);
  // The listener sees only the consent change.
  EXPECT_EQ(changes, (std::vector<StateField>{StateField::diagnosticsConsent}));

  // A report queued after consent was on; switching off deletes it without sending it.
  std::ofstream(queue) << "{\"reportType\":\"queued_later\"}\n";
  core.setDiagnosticsConsent(false);
  core.drainBackgroundWork();
  main.runPending();
  EXPECT_EQ(query("SELECT value FROM setting WHERE key='diagnostics_consent'"),
            (std::vector<std::string>{"0"}));
  EXPECT_FALSE(fs::exists(queue));
  EXPECT_FALSE(core.state().consentNotSaved);
}

TEST_F(AppCoreConsentTest, ASwitchOffThatDidNotHoldKeepsDiagnosticsOffAndSaysSo) {
  fs::create_directories(dataDir);
  presetSettings({{"diagnostics_consent", "1"}});
  // The database takes the write but keeps the old value, as a stuck file might.
  RawSqlite(dbPath).exec(
      "CREATE TRIGGER keep BEFORE UPDATE ON setting WHEN OLD.key='diagnostics_consent' "
      "BEGIN SELECT RAISE(IGNORE); END");
  AppCore core(parts());
  ASSERT_TRUE(core.state().diagnosticsConsent);
  // State turns off at once, before the write is known to have held.
  core.setDiagnosticsConsent(false);
  EXPECT_FALSE(core.state().diagnosticsConsent);
  core.drainBackgroundWork();
  main.runPending();
  // Once the stored value is seen unchanged, consentNotSaved is raised; diagnostics stay off
  // regardless.
  EXPECT_TRUE(core.state().consentNotSaved);
  core.diagnostics().reportDegraded("synthesis", "offline", {});
  core.diagnostics().waitForPasses();
  EXPECT_TRUE(received().empty());
}

TEST_F(AppCoreConsentTest, EventsCarryTheDeviceHashUnderTheSaltOfTheEnvironment) {
  fs::create_directories(dataDir);
  presetSettings({{"diagnostics_consent", "1"}, {"device_id", "abc"}});
  // The salt comes from the environment; the expected hash equals analyticsHash("abc",
  // "|test-salt") in the hash test.
  env->set("TAVRO_ANALYTICS_SALT", "|test-salt");
  AppCore core(parts());
  core.diagnostics().reportDegraded("synthesis", "offline", {});
  core.diagnostics().waitForPasses();
  ASSERT_EQ(received().size(), 1u);
  EXPECT_NE(received()[0].find("\"deviceHash\":\"7b7cf95fc1c2d0bc\""), std::string::npos)
      << received()[0];
  // The raw identifier never appears as a quoted value.
  EXPECT_EQ(received()[0].find("\"abc\""), std::string::npos);
}

TEST_F(AppCoreTest, RecordingSwitchesOnceAndHoldsTheGuardMeanwhile) {
  AppCore core(parts());
  std::vector<StateField> changes;
  core.setListener([&](StateField f) { changes.push_back(f); });

  // Stopping while already stopped changes nothing and releases nothing.
  core.stopRecording();  // off already: nothing happens
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(guard->released, 0);

  core.startRecording();
  clock->advance(60000);
  // A second start a minute later is ignored: recordingSinceMs stays at kNow and the guard is
  // acquired once.
  core.startRecording();
  EXPECT_TRUE(core.state().recording);
  EXPECT_EQ(core.state().recordingSinceMs, kNow);
  EXPECT_EQ(guard->acquired, 1);
  EXPECT_TRUE(guard->isHeld());
  // Exactly two changes, both from the first start.
  EXPECT_EQ(changes,
            (std::vector<StateField>{StateField::recording, StateField::recordingSinceMs}));

  core.stopRecording();
  EXPECT_FALSE(core.state().recording);
  // Stopping keeps recordingSinceMs at its value.
  EXPECT_EQ(core.state().recordingSinceMs, kNow);
  EXPECT_FALSE(guard->isHeld());
  EXPECT_EQ(guard->released, 1);
}

TEST_F(AppCoreTest, ShutdownCutsTextRecognitionShortAndLetsTheGuardGo) {
  fs::create_directories(dataDir + "/screenshots");
  {
    // Stores one screenshot, with its PNG on disk, that still waits for text recognition.
    Store store(dbPath);
    const std::string png = dataDir + "/screenshots/1.png";
    const auto bytes = PngCodec::encode(patternImage(1));
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()),
               static_cast<std::streamsize>(bytes->size()));
    store.frames().insertScreenshot(kNow, png, R"(app="A" window="B" repo="" idle="0s")", {});
  }
  // The fake recognizer blocks until it is told to stop.
  recognizer->holdUntilStopped = true;
  auto core = std::make_unique<AppCore>(parts(/*loops=*/true));
  core->startRecording();
  // Polls up to five seconds for recognition to begin.
  for (int i = 0; i < 500 && !recognizer->started; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(recognizer->started);
  const auto before = std::chrono::steady_clock::now();
  core->shutdown();
  // Shutdown must finish within two seconds, so it has to cut the blocked recognition short rather
  // than wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  EXPECT_FALSE(guard->isHeld());
  // The cut-short frame stays waiting for the next run.
  EXPECT_EQ(query("SELECT estimated_at FROM screenshot"), (std::vector<std::string>{"∅"}));
  core.reset();
}

TEST_F(AppCoreTest, ASystemShutdownFinishesTheLoopsThenLetsTheGuardGo) {
  AppCore core(parts(/*loops=*/true));
  core.startRecording();
  collector->show("Editor", "notes.txt");
  // Waits until the fake sleeper has seen two waits, showing that the loops are running.
  ASSERT_TRUE(sleeper->waitForWaits(2, std::chrono::seconds(5)));

  // Announced on the guard's thread; the core acts on its main thread.
  std::thread([&] { guard->announce(true); }).join();
  // The guard is still held until the main thread runs the posted reaction.
  EXPECT_TRUE(guard->isHeld());
  main.runPending();
  EXPECT_FALSE(guard->isHeld());
  const int looks = collector->looks;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // No new looks in 50 ms shows the capture loop has stopped.
  EXPECT_EQ(collector->looks, looks);

  // Called off: recording goes on, guarded again.
  std::thread([&] { guard->announce(false); }).join();
  main.runPending();
  EXPECT_TRUE(guard->isHeld());
  // One more wait shows the loops are running again.
  ASSERT_TRUE(sleeper->waitForWaits(sleeper->waits().size() + 1, std::chrono::seconds(5)));
}

TEST_F(AppCoreTest, WorkPostedToTheMainThreadIsDroppedOnceTheCoreIsGone) {
  auto core = std::make_unique<AppCore>(parts());
  // The announcement posts one item to the main executor.
  std::thread([&] { guard->announce(true); }).join();
  core.reset();
  // runPending returns how many items ran: the one posted item, which finds the core gone and does
  // nothing.
  EXPECT_EQ(main.runPending(), 1);  // ran, and did nothing
}

}  // namespace
