// The bridge with the real core while another program holds the database: changes the
// pages make fail and say so, and what the pages and the tray panel show stays as it was
// (the user's clients, rules and questions do not vanish, a failed change does not look
// done) until the database answers again. The test's own thread stands for the GUI thread:
// it never enters the database (the strict thread rules end the test otherwise).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/AppCoreBridge.h"
#include "app/ThreadRules.h"
#include "core/AppCore.h"
#include "support/FakePlatform.h"
#include "support/MemoryCredentials.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

using namespace tavro;
using namespace std::chrono_literals;

namespace {

// Runs the event loop until the condition holds; false after the limit.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (done()) return true;
  }
  return done();
}

bool lists(const QVariantList& records, const char* field, const QString& value) {
  for (const QVariant& r : records) {
    if (r.toMap()[QString::fromLatin1(field)] == value) return true;
  }
  return false;
}

}  // namespace

TEST(CoreBridgeHeldDatabase, FailedChangesSaySoAndWhatIsShownStaysUntilTheDatabaseAnswers) {
  int argc = 1;
  char name[] = "tavro-test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  test::TempDir tmp;
  AppCore core(AppCoreParts{
      .dataDir = tmp.file("app.tavro.desktop"),
      .mainThread =
          [](std::function<void()> fn) {
            QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
          },
      .environment = std::make_shared<test::MapEnvironment>(
          std::map<std::string, std::string>{{"TAVRO_WORKSPACE_ROOTS", ""}}),
      .credentials = std::make_shared<test::MemoryCredentials>(),
      .startLoops = false,
  });
  ThreadRules::adoptGuiThread();
  core.store().watchAccess(ThreadRules::storeEntered);
  AppCoreBridge bridge(core);
  std::map<int, bool> answers;
  QObject::connect(&bridge, &CoreBridge::changeDone,
                   [&](int token, bool ok) { answers.emplace(token, ok); });
  const auto answered = [&](int token) {
    return waitUntil([&] { return answers.count(token) > 0; }, 20s);
  };

  // A client, a rule of the user's and a question, as the pages and the panel show them.
  const int created = bridge.createClient({{"name", "Acme"},
                                           {"currency", "EUR"},
                                           {"roundingIncrementMin", 0},
                                           {"roundingMode", "nearest"},
                                           {"archived", false}});
  ASSERT_TRUE(answered(created) && answers.at(created));
  test::RawSqlite other(tmp.file("app.tavro.desktop/tavro-raw.sqlite"));
  other.exec("PRAGMA busy_timeout=10000");
  other.exec(
      "INSERT INTO activity_rule (match_value, category, billable, source) "
      "VALUES ('inkscape', 'Design', 1, 'user')");
  other.exec("INSERT INTO activity_suggestion (subject, kind, total_ms) VALUES ('gimp', 'app', 1)");
  bridge.reloadData();
  bridge.refreshSuggestions();
  const auto shownAsBefore = [&] {
    return lists(bridge.clients(), "name", "Acme") &&
           lists(bridge.editableRules(), "matchValue", "inkscape") &&
           lists(bridge.pendingSuggestions(), "subject", "gimp");
  };
  ASSERT_TRUE(waitUntil(shownAsBefore, 10s));
  const QVariantMap question = bridge.pendingSuggestions().first().toMap();

  // The other program takes the whole file: the changes fail, and so do the reads after
  // them and the page's own.
  other.exec("BEGIN EXCLUSIVE");
  const int forgot = bridge.forgetRule("inkscape");
  const int archived = bridge.archiveClient(bridge.clients().first().toMap()["id"].toLongLong());
  bridge.answerSuggestion(question, "Internal", false);
  bridge.reloadData();
  ASSERT_TRUE(answered(forgot));
  ASSERT_TRUE(answered(archived));
  EXPECT_FALSE(answers.at(forgot));
  EXPECT_FALSE(answers.at(archived));
  bridge.waitForRequests();
  waitUntil([] { return false; }, 500ms);
  EXPECT_TRUE(lists(bridge.clients(), "name", "Acme")) << "the client vanished from the page";
  EXPECT_TRUE(lists(bridge.editableRules(), "matchValue", "inkscape"))
      << "the rule that could not be forgotten left the list";
  EXPECT_TRUE(lists(bridge.pendingSuggestions(), "subject", "gimp"))
      << "the question that could not be answered left the panel";

  // Once the other program lets go, the pages are read again by themselves and show what
  // the database holds: nothing of the failed changes.
  other.exec("COMMIT");
  const int added = bridge.createClient({{"name", "Beta"},
                                         {"currency", "EUR"},
                                         {"roundingIncrementMin", 0},
                                         {"roundingMode", "nearest"},
                                         {"archived", false}});
  ASSERT_TRUE(answered(added));
  EXPECT_TRUE(answers.at(added));
  EXPECT_TRUE(
      waitUntil([&] { return shownAsBefore() && lists(bridge.clients(), "name", "Beta"); }, 10s));
  EXPECT_EQ(other.query("SELECT match_value FROM activity_rule WHERE source='user'"),
            std::vector<std::string>{"inkscape"});
  EXPECT_EQ(other.query("SELECT status FROM activity_suggestion WHERE subject='gimp'"),
            std::vector<std::string>{"pending"});
  bridge.finishRequests();
}
