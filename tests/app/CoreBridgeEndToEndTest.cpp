// The recorded day through the whole core and the bridge QML sees, on the test session's X
// server, keyring and OCR engine, with the language model on a loopback endpoint. Time runs
// sixty times faster than the wall clock, so minutes of recording take seconds. The test's
// own thread stands for the GUI thread: it never enters the database (the test
// environment's strict thread rules end the test otherwise).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <future>
#include <map>
#include <regex>
#include <sstream>

#include "app/AppCoreBridge.h"
#include "app/ThreadRules.h"
#include "core/AppCore.h"
#include "core/AttributionPrompt.h"
#include "core/UIFormat.h"
#include "perception/TesseractTextRecognizer.h"
#include "perception/X11ScreenCapturer.h"
#include "perception/X11WindowCollector.h"
#include "platform/SecretServiceCredentialStore.h"
#include "support/ChatEndpoint.h"
#include "support/FakePlatform.h"
#include "support/TempDir.h"
#include "support/XServer.h"
#include "synthesis/SynthesizerPrompts.h"

using namespace tavro;
using namespace std::chrono_literals;

namespace {

constexpr int64_t kSpeed = 60;

// The core's time, `kSpeed` times faster than the wall clock from a fixed morning on.
class FastClock : public Clock {
 public:
  explicit FastClock(int64_t startMs) : start_(startMs) {}
  [[nodiscard]] int64_t nowMs() const override {
    const auto real = std::chrono::steady_clock::now() - began_;
    return start_ + std::chrono::duration_cast<std::chrono::milliseconds>(real).count() * kSpeed;
  }

 private:
  int64_t start_;
  std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
};

// Waits as long in the core's time as FastClock runs: a 5 s pause takes 83 ms.
class FastSleeper : public Sleeper {
 public:
  bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) override {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, duration / kSpeed, [] { return false; });
    return !stop.stop_requested();
  }
};

// A window of a real program with a title of the test's choosing.
class Window {
 public:
  Window(const std::string& title, const std::string& text) {
    std::vector<std::string> args = {"xmessage", "-title", title, "-geometry", "900x300", text};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "xmessage", nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = 0;
      return;
    }
    // In front once mapped, and a key press: late in a full run the test server has sat
    // without input for minutes, and every frame would count as idle time.
    ok_ = testsupport::activateWindowNamed(title) &&
          testsupport::runProgram({"xdotool", "key", "shift"}) == 0;
  }
  ~Window() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  [[nodiscard]] bool ok() const { return pid_ > 0 && ok_; }

 private:
  pid_t pid_ = 0;
  bool ok_ = false;
};

// Runs the event loop until the condition holds; false after the limit.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (done()) return true;
  }
  return done();
}

// The model: one segment per run of frames in the same window, and "Acme site" for every
// activity that names Acme.
std::pair<int, std::string> answer(const nlohmann::json& body) {
  const std::string system = body["messages"][0]["content"];
  const std::string user = body["messages"][1]["content"];
  std::istringstream lines(user);
  std::string line;
  if (system == AttributionPrompt::kSystem) {
    static const std::regex project(R"(^(\d+): Acme site - )");
    static const std::regex activity(R"(^(\d+): .*[Aa]cme)");
    std::string acme;
    std::string reply;
    std::smatch m;
    while (std::getline(lines, line)) {
      if (std::regex_search(line, m, project)) acme = m[1];
    }
    std::istringstream again(user);
    bool inActivities = false;
    while (std::getline(again, line)) {
      if (line == "Activities:") inActivities = true;
      if (inActivities && std::regex_search(line, m, activity))
        reply += m[1].str() + ": " + acme + "\n";
    }
    return {200, testsupport::chatReply(reply)};
  }
  static const std::regex frameLine(R"(^(\d+) \| \d+s \| .*window="([^"]*)\")");
  nlohmann::json segments = nlohmann::json::array();
  std::string lastWindow;
  int frames = 0;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (!std::regex_search(line, m, frameLine)) continue;
    const int index = std::stoi(m[1]);
    const std::string window = m[2];
    ++frames;
    if (!segments.empty() && window == lastWindow) {
      segments.back()["end"] = index;
      continue;
    }
    segments.push_back({{"start", index},
                        {"end", index},
                        {"category", "Client work"},
                        {"title", window},
                        {"detail", ""},
                        {"project", nullptr}});
    lastWindow = window;
  }
  const nlohmann::json summary = {
      {"narrative", "Loopback narrative of " + std::to_string(frames) + " frames."},
      {"segments", segments}};
  return {200, testsupport::chatReply(summary.dump())};
}

TEST(CoreBridgeEndToEnd, ARecordedSpanBecomesSummaryNarrativeBlocksAndAQuestion) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs the test environment";
  int argc = 1;
  char name[] = "tavro-test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  testsupport::ChatEndpoint chat(answer);
  test::TempDir tmp;
  const int64_t morning = UIFormat::startOfTodayMs() + int64_t{9} * 3'600'000;
  auto env = std::make_shared<test::MapEnvironment>(
      std::map<std::string, std::string>{{"TAVRO_WORKSPACE_ROOTS", ""},
                                         {"TAVRO_PROXY_URL", chat.base()},
                                         {"OPENROUTER_SYNTHESIS_MODEL", "test/summary"},
                                         {"OPENROUTER_TEXT_MODEL", "test/attribution"}});
  AppCore core(AppCoreParts{
      .dataDir = tmp.file("app.tavro.desktop"),
      .mainThread =
          [](std::function<void()> fn) {
            QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
          },
      .clock = std::make_shared<FastClock>(morning),
      .sleeper = std::make_shared<FastSleeper>(),
      .environment = env,
      .collector = std::make_shared<X11WindowCollector>(),
      .shotter = std::make_shared<X11ScreenCapturer>(),
      .recognizer = std::make_shared<TesseractTextRecognizer>(),
      .credentials = std::make_shared<SecretServiceCredentialStore>("test-e2e"),
  });
  ThreadRules::adoptGuiThread();
  core.store().watchAccess(ThreadRules::storeEntered);
  AppCoreBridge bridge(core);
  std::map<int, bool> answers;
  QObject::connect(&bridge, &CoreBridge::changeDone,
                   [&](int token, bool ok) { answers.emplace(token, ok); });
  const auto held = [&](int token) {
    return waitUntil([&] { return answers.count(token) > 0; }, 10s) && answers.at(token);
  };
  const auto idOf = [](const QVariantList& records, const QString& name) {
    for (const QVariant& r : records) {
      if (r.toMap()["name"] == name) return r.toMap()["id"].toLongLong();
    }
    return qint64{0};
  };

  // The user's client and projects, through the bridge as the pages make them.
  ASSERT_TRUE(held(bridge.createClient({{"name", "Acme"},
                                        {"currency", "EUR"},
                                        {"roundingIncrementMin", 0},
                                        {"roundingMode", "nearest"},
                                        {"archived", false}})));
  const qint64 client = idOf(bridge.clients(), "Acme");
  ASSERT_GT(client, 0);
  const auto projectMap = [&](const QString& name, const QStringList& keywords) {
    return QVariantMap{{"clientId", client},
                       {"name", name},
                       {"billable", true},
                       {"currency", "EUR"},
                       {"archived", false},
                       {"hints", QVariantMap{{"appNames", QVariantList{}},
                                             {"domains", QVariantList{}},
                                             {"keywords", QVariant(keywords)},
                                             {"repoPaths", QVariantList{}}}}};
  };
  ASSERT_TRUE(held(bridge.createProject(projectMap("Pelmora", {"pelmora"}))));
  ASSERT_TRUE(held(bridge.createProject(projectMap("Acme site", {}))));
  const qint64 pelmora = idOf(bridge.projects(), "Pelmora");
  const qint64 acme = idOf(bridge.projects(), "Acme site");
  ASSERT_GT(pelmora, 0);
  ASSERT_GT(acme, 0);

  // Twelve minutes in one window, then twelve in another.
  int narratives = 0;
  QObject::connect(&bridge, &CoreBridge::liveNarrativeChanged, [&] { ++narratives; });
  Window notes("pelmora notes", "Pelmora invoice totals rounded per client");
  ASSERT_TRUE(notes.ok());
  bridge.startRecording();
  ASSERT_TRUE(bridge.recording());
  EXPECT_TRUE(waitUntil([&] { return !bridge.liveSummary().isNull(); }, 10s));
  waitUntil([] { return false; }, 12s);
  Window landing("acme landing copy", "Acme landing page headline and copy");
  ASSERT_TRUE(landing.ok());
  waitUntil([] { return false; }, 12s);
  bridge.stopRecording();

  // The narrative came from the model while recording.
  ASSERT_FALSE(bridge.liveNarrative().isNull());
  const QVariantMap live = bridge.liveNarrative().toMap();
  EXPECT_TRUE(live["text"].toString().startsWith("Loopback narrative of "))
      << live["text"].toString().toStdString();
  EXPECT_EQ(live["model"].toString(), "test/summary");
  EXPECT_EQ(bridge.liveNarrativeFor(morning - 1).toMap()["text"], live["text"]);

  // Every frame read, the day is attributed again from the Context page's button.
  const qint64 dayStart = UIFormat::startOfDayMs(morning);
  const qint64 dayEnd = morning + qint64{14} * 3'600'000;
  // Asked from a thread of its own: this one stands for the GUI thread.
  const auto pendingFrames = [&] {
    return std::async(std::launch::async,
                      [&] { return core.store().frames().pendingFramesInRange(dayStart, dayEnd); })
        .get();
  };
  ASSERT_TRUE(waitUntil([&] { return pendingFrames() == 0; }, 240s));
  // The attribution after the stop may still run (busy): then ask again.
  std::optional<std::pair<int, bool>> done;
  QObject::connect(&bridge, &CoreBridge::attributionDone, [&](int, int written, bool busy) {
    done = std::pair{written, busy};
  });
  int written = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        if (!done) {
          if (written == 0) {
            written = -1;
            bridge.runAttribution(dayStart, dayEnd, QString());
          }
          return false;
        }
        if (done->second) {
          done.reset();
          written = 0;
          return false;
        }
        written = done->first;
        return true;
      },
      120s));
  EXPECT_GE(written, 2);
  bridge.reloadData();
  waitUntil([&] { return bridge.projectTotals().size() >= 2; }, 10s);
  const QVariantMap totals = bridge.projectTotals();
  ASSERT_TRUE(totals.contains(QString::number(pelmora))) << totals.keys().join(",").toStdString();
  ASSERT_TRUE(totals.contains(QString::number(acme))) << totals.keys().join(",").toStdString();
  EXPECT_GT(totals[QString::number(pelmora)].toMap()["ms"].toLongLong(), 0);
  EXPECT_GT(totals[QString::number(acme)].toMap()["ms"].toLongLong(), 0);

  // The summary a page asks for.
  std::optional<std::pair<int, QVariantMap>> ready;
  QObject::connect(&bridge, &CoreBridge::summaryReady, [&](int token, const QVariantMap& map) {
    ready = std::pair{token, map};
  });
  const int token = bridge.summarizeSession(dayStart, dayEnd);
  ASSERT_TRUE(waitUntil([&] { return ready.has_value(); }, 60s));
  EXPECT_EQ(ready->first, token);
  const QVariantMap summary = ready->second;
  EXPECT_EQ(summary["model"].toString(), "test/summary");
  EXPECT_TRUE(summary["narrative"].toString().startsWith("Loopback narrative of "));
  EXPECT_GE(summary["segments"].toList().size(), 2);

  // A question about the recurring application, answered through the bridge.
  bridge.refreshSuggestions();
  ASSERT_TRUE(waitUntil([&] { return !bridge.pendingSuggestions().isEmpty(); }, 10s));
  const QVariantMap question = bridge.pendingSuggestions().first().toMap();
  bridge.answerSuggestion(question, "Client work", true);
  const auto ruled = [&] {
    for (const QVariant& r : bridge.editableRules()) {
      if (r.toMap()["matchValue"] == question["subject"]) return true;
    }
    return false;
  };
  EXPECT_TRUE(waitUntil(ruled, 10s));
  for (const QVariant& q : bridge.pendingSuggestions()) {
    EXPECT_NE(q.toMap()["subject"], question["subject"]);
  }
  EXPECT_GT(narratives, 0);
}

}  // namespace
