// The bridge QML sees, over a core of its own on a real database: each change of the
// core's state reaches QML as the change signal of its property, and data calls read the
// arguments QML passes as QML passes them.
#include "app/AppCoreBridge.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QSignalSpy>
#include <functional>
#include <map>

#include "core/AppCore.h"
#include "core/UIFormat.h"
#include "support/FakeClock.h"
#include "support/FakePlatform.h"
#include "support/GuiApp.h"
#include "support/ManualExecutor.h"
#include "support/RawSqlite.h"
#include "support/SteppedSleeper.h"
#include "support/TempDir.h"

using namespace tavro;
using namespace tavro::test;

namespace {

class AppCoreBridgeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureGuiApplication(); }

  // Every property change signal, by name, with how often it came.
  std::map<std::string, int> signalsDuring(const std::function<void()>& action) {
    const std::vector<std::pair<std::string, void (CoreBridge::*)()>> all = {
        {"recording", &CoreBridge::recordingChanged},
        {"recordingSinceMs", &CoreBridge::recordingSinceMsChanged},
        {"permissions", &CoreBridge::permissionsChanged},
        {"offline", &CoreBridge::offlineChanged},
        {"appearance", &CoreBridge::appearanceChanged},
        {"diagnosticsConsent", &CoreBridge::diagnosticsConsentChanged},
        {"liveSummary", &CoreBridge::liveSummaryChanged},
        {"liveNarrative", &CoreBridge::liveNarrativeChanged},
        {"pendingSuggestions", &CoreBridge::pendingSuggestionsChanged},
        {"storeTemporary", &CoreBridge::storeTemporaryChanged},
        {"storeProblem", &CoreBridge::storeProblemChanged},
        {"consentNotSaved", &CoreBridge::consentNotSavedChanged},
    };
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const auto& [name, signal] : all) {
      spies.push_back(std::make_unique<QSignalSpy>(&bridge, signal));
    }
    action();
    std::map<std::string, int> out;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (spies[i]->count() > 0) out[all[i].first] = static_cast<int>(spies[i]->count());
    }
    return out;
  }

  // Lets the bridge's requests answer and the core's state reach the main thread.
  void settle() {
    bridge.waitForRequests();
    QCoreApplication::processEvents();
  }

  TempDir tmp;
  int64_t dayStart = UIFormat::startOfDayMs(1'765'700'000'000);
  std::shared_ptr<FakeClock> clock =
      std::make_shared<FakeClock>(dayStart + int64_t{10} * 3'600'000);
  std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
  AppCore core{AppCoreParts{
      .dataDir = tmp.file("app.tavro.desktop"),
      .mainThread =
          [](std::function<void()> fn) {
            QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
          },
      .clock = clock,
      .environment = std::make_shared<MapEnvironment>(std::map<std::string, std::string>{
          {"TAVRO_WORKSPACE_ROOTS", ""}, {"TMPDIR", tmp.path()}}),
      .permissions = permissions,
      .startLoops = false,
  }};
  std::string dbPath = tmp.file("app.tavro.desktop") + "/tavro-raw.sqlite";
  AppCoreBridge bridge{core};
};

}  // namespace

TEST_F(AppCoreBridgeTest, EachChangeOfTheCoresStateSignalsItsProperty) {
  using Signals = std::map<std::string, int>;
  EXPECT_EQ(signalsDuring([&] { bridge.startRecording(); }),
            (Signals{{"recording", 1}, {"recordingSinceMs", 1}}));
  EXPECT_EQ(bridge.recordingSinceMs(), clock->nowMs());
  // A second start changes nothing, so nothing is signalled.
  clock->advance(60'000);
  EXPECT_EQ(signalsDuring([&] { bridge.startRecording(); }), Signals{});
  EXPECT_EQ(signalsDuring([&] { bridge.setOffline(true); }), (Signals{{"offline", 1}}));
  EXPECT_EQ(signalsDuring([&] { bridge.setAppearance(QStringLiteral("dark")); }),
            (Signals{{"appearance", 1}}));
  EXPECT_EQ(signalsDuring([&] { bridge.setDiagnosticsConsent(true); }),
            (Signals{{"diagnosticsConsent", 1}}));
  permissions->grants = {true, false};
  EXPECT_EQ(signalsDuring([&] { bridge.refreshPermissions(); }), (Signals{{"permissions", 1}}));
  EXPECT_EQ(bridge.permissions().value("screenRecording"), QVariant(false));
  // A choice of diagnostics the database did not keep is said on the page.
  core.drainBackgroundWork();
  RawSqlite(dbPath).exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON setting WHEN NEW.key = 'diagnostics_consent' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_EQ(signalsDuring([&] {
              bridge.setDiagnosticsConsent(false);
              core.drainBackgroundWork();
              settle();
            }),
            (Signals{{"diagnosticsConsent", 1}, {"consentNotSaved", 1}}));
  EXPECT_TRUE(bridge.consentNotSaved());

  core.store().rules().upsertSuggestion("figma", SuggestionKind::app, 900'000, "Logo",
                                        clock->nowMs());
  EXPECT_EQ(signalsDuring([&] {
              bridge.refreshSuggestions();
              settle();
            }),
            (Signals{{"pendingSuggestions", 1}}));
  EXPECT_EQ(bridge.pendingSuggestions().size(), 1);
  EXPECT_EQ(signalsDuring([&] { bridge.stopRecording(); }), (Signals{{"recording", 1}}));

  // The next recording's start is told as well.
  clock->advance(60'000);
  EXPECT_EQ(signalsDuring([&] { bridge.startRecording(); }),
            (Signals{{"recording", 1}, {"recordingSinceMs", 1}}));
  EXPECT_EQ(bridge.recordingSinceMs(), clock->nowMs());
  bridge.stopRecording();
}

// The statistics pages pass null for "every repository": the same year as no filter at all,
// while a repository's name filters on it.
TEST_F(AppCoreBridgeTest, OverviewOfEveryRepositoryWhenQmlPassesNull) {
  FrameStore& frames = core.store().frames();
  const int64_t ten = clock->nowMs() - 3'600'000;
  for (int64_t i = 0; i < 6; ++i) {
    const std::string repo = i < 4 ? "pelmora" : "site";
    const int64_t id = frames.insertScreenshot(
        ten + i * 60'000, "f.png",
        R"(app="Code" window="main.rs" repo=")" + repo + R"(" idle="1s")", std::nullopt);
    frames.markFrameEstimated(id, "work", "main.rs", "", ten + i * 60'000 + 1000);
  }
  const auto overviewFor = [&](const QVariant& project) {
    QSignalSpy ready(&bridge, &CoreBridge::overviewReady);
    const int token = bridge.overview(dayStart, clock->nowMs(), project);
    EXPECT_TRUE(ready.wait(10'000));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toInt(), token);
    return ready.at(0).at(1).toMap();
  };
  const QVariantMap all = overviewFor(QVariant::fromValue(nullptr));
  EXPECT_EQ(all, overviewFor(QVariant()));
  // Each frame counts to the next one, the last for five minutes at most.
  EXPECT_EQ(all.value("totalActiveMs").toLongLong(), 5 * 60'000 + 300'000);
  EXPECT_EQ(all.value("projects").toList().size(), 2);
  const QVariantMap one = overviewFor(QStringLiteral("site"));
  EXPECT_EQ(one.value("totalActiveMs").toLongLong(), 60'000 + 300'000);
  EXPECT_EQ(one.value("selected").toString(), QStringLiteral("site"));
}

// The Clients & Projects page reads each project's hours and billable hours by its id.
TEST_F(AppCoreBridgeTest, ProjectTotalsByIdWithTheirBillableShare) {
  const int64_t client = core.createClient({.name = "Acme", .currency = "EUR"});
  const int64_t project =
      core.createProject({.clientId = client, .name = "Site", .billable = true, .currency = "EUR"});
  for (const bool billable : {true, false}) {
    WorkBlock block;
    block.projectId = project;
    block.startMs = dayStart;
    block.endMs = dayStart + 3'600'000;
    block.durationMs = billable ? 3'000'000 : 600'000;
    block.billable = billable;
    ASSERT_GT(core.store().blocks().insertBlock(block), 0);
  }
  bridge.reloadData();
  settle();
  EXPECT_EQ(bridge.projectTotals(),
            (QVariantMap{{QString::number(project),
                          QVariantMap{{QStringLiteral("ms"), qint64{3'600'000}},
                                      {QStringLiteral("billableMs"), qint64{3'000'000}}}}}));
}

// The pages close a form on a true answer only: a record the store refused answers false
// and is not listed.
TEST_F(AppCoreBridgeTest, AChangeAnswersWhetherTheStoreTookIt) {
  QSignalSpy done(&bridge, &CoreBridge::changeDone);
  const auto client = [](const QString& name) {
    return QVariantMap{{"name", name},
                       {"currency", "EUR"},
                       {"roundingIncrementMin", 0},
                       {"roundingMode", "nearest"},
                       {"archived", false}};
  };
  const int kept = bridge.createClient(client(QStringLiteral("Acme")));
  settle();
  ASSERT_EQ(bridge.clients().size(), 1);
  const qint64 acme = bridge.clients().at(0).toMap().value("id").toLongLong();
  RawSqlite raw(dbPath);
  raw.exec(
      "CREATE TRIGGER refuse_client BEFORE INSERT ON client "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  raw.exec(
      "CREATE TRIGGER refuse_project BEFORE INSERT ON project "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const int refusedClient = bridge.createClient(client(QStringLiteral("Beta")));
  const int refusedProject =
      bridge.createProject(QVariantMap{{"clientId", acme},
                                       {"name", "Site"},
                                       {"billable", true},
                                       {"currency", "EUR"},
                                       {"archived", false},
                                       {"hints", QVariantMap{{"appNames", QVariantList{}},
                                                             {"domains", QVariantList{}},
                                                             {"keywords", QVariantList{}},
                                                             {"repoPaths", QVariantList{}}}}});
  settle();
  ASSERT_EQ(done.count(), 3);
  EXPECT_EQ(done.at(0), (QVariantList{kept, true}));
  EXPECT_EQ(done.at(1), (QVariantList{refusedClient, false}));
  EXPECT_EQ(done.at(2), (QVariantList{refusedProject, false}));
  EXPECT_EQ(bridge.clients().size(), 1);
  EXPECT_TRUE(bridge.projects().isEmpty());
}

// A question answered in the panel leaves it and shows up on the Rules page at once.
TEST_F(AppCoreBridgeTest, AnAnsweredQuestionBecomesARuleOnThePage) {
  core.store().rules().upsertSuggestion("figma", SuggestionKind::app, 900'000, "Logo",
                                        clock->nowMs());
  bridge.refreshSuggestions();
  settle();
  ASSERT_EQ(bridge.pendingSuggestions().size(), 1);
  bridge.answerSuggestion(bridge.pendingSuggestions().at(0).toMap(), QStringLiteral("Design"),
                          true);
  settle();
  EXPECT_TRUE(bridge.pendingSuggestions().isEmpty());
  QStringList rules;
  for (const QVariant& rule : bridge.editableRules()) {
    rules << rule.toMap().value("matchValue").toString();
  }
  EXPECT_EQ(rules, QStringList{QStringLiteral("figma")});
}

namespace {

// A bridge over a core whose live loops run, one tick at a time.
class BridgeWithLiveLoops : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureGuiApplication(); }
  void TearDown() override { core.shutdown(); }

  TempDir tmp;
  int64_t dayStart = UIFormat::startOfDayMs(1'765'700'000'000);
  ManualExecutor main;
  std::shared_ptr<SteppedSleeper> sleeper = std::make_shared<SteppedSleeper>();
  AppCore core{AppCoreParts{
      .dataDir = tmp.file("app.tavro.desktop"),
      .mainThread = main.executor(),
      .clock = std::make_shared<FakeClock>(dayStart + int64_t{10} * 3'600'000),
      .sleeper = sleeper,
      .environment = std::make_shared<MapEnvironment>(std::map<std::string, std::string>{
          {"TAVRO_WORKSPACE_ROOTS", ""}, {"TMPDIR", tmp.path()}}),
      .permissions = std::make_shared<FakePermissions>(),
      .startLoops = true,
  }};
  AppCoreBridge bridge{core};
};

}  // namespace

// The live ticks of a recording publish the day's rollup and, on the first narrative tick,
// its narrative (here the empty summary's, nothing being recorded yet): QML is told of
// both, and the Record page finds the narrative for today and not for tomorrow.
TEST_F(BridgeWithLiveLoops, TheLiveSummaryAndNarrativeAreToldTheNarrativeForItsDay) {
  bridge.startRecording();
  QSignalSpy summarized(&bridge, &CoreBridge::liveSummaryChanged);
  QSignalSpy told(&bridge, &CoreBridge::liveNarrativeChanged);
  ASSERT_TRUE(sleeper->pass(5000));
  ASSERT_TRUE(sleeper->pass(15000));
  main.runPending();
  EXPECT_EQ(summarized.count(), 1);
  EXPECT_TRUE(bridge.liveSummary().isValid());
  EXPECT_EQ(told.count(), 1);
  const QVariant today = bridge.liveNarrativeFor(dayStart);
  ASSERT_TRUE(today.isValid());
  EXPECT_EQ(today.toMap().value("text").toString(),
            QStringLiteral("No described activity in this range yet."));
  EXPECT_EQ(today, bridge.liveNarrative());
  EXPECT_FALSE(bridge.liveNarrativeFor(UIFormat::startOfDayMs(dayStart + int64_t{26} * 3'600'000))
                   .isValid());
  bridge.stopRecording();
}
