#include "core/AppCore.h"

#include <openssl/sha.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/CaptureLoop.h"
#include "core/DataFolder.h"
#include "core/EstimationLoop.h"
#include "core/ThreadPriority.h"
#include "domain/Git.h"
#include "seams/LocalFileProbe.h"
#include "seams/ProcessEnvironment.h"
#include "seams/SystemClock.h"
#include "seams/SystemSleeper.h"
#include "synthesis/CrashReporter.h"
#include "synthesis/Diagnostics.h"
#include "synthesis/NetworkLog.h"
#include "synthesis/ProviderResolver.h"

namespace tavro {

namespace {

constexpr const char* kDatabaseFileName = "tavro-raw.sqlite";
constexpr const char* kShotsFolderName = "screenshots";

// Loops run below the user's programs; reading text, the costliest work, lower still.
constexpr int kLoopNice = 10;
constexpr int kRecognitionNice = 15;

std::string hex(const unsigned char* bytes, std::size_t count) {
  static const char* const digits = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 0x0f]);
  }
  return out;
}

}  // namespace

AppCore::AppCore(AppCoreParts parts) : parts_(std::move(parts)) {
  if (!parts_.clock) parts_.clock = std::make_shared<SystemClock>();
  if (!parts_.sleeper) parts_.sleeper = std::make_shared<SystemSleeper>();
  if (!parts_.environment) parts_.environment = std::make_shared<ProcessEnvironment>();
  if (!parts_.mainThread) parts_.mainThread = [](const std::function<void()>& fn) { fn(); };
  const Environment& env = *parts_.environment;
  analyticsSalt_ = env.get("TAVRO_ANALYTICS_SALT").value_or(parts_.analyticsSalt);

  net_ = std::make_shared<NetworkLog>();
  git_ = parts_.git;
  if (!git_) {
    const auto files = std::make_shared<const LocalFileProbe>();
    const auto home = env.get("HOME");
    git_ = std::make_shared<const GitContext>(
        files, Git::workspaceRoots(env.get("TAVRO_WORKSPACE_ROOTS"), home, *files), 2, 600000,
        home);
  }

  saveHealth_ = std::make_shared<SaveHealth>([this] {
    onMain([this] {
      publish(&AppState::saveProblem, StateField::saveProblem, saveHealth_->notice());
    });
  });

  dataDir_ = parts_.dataDir;
  shotsDir_ = dataDir_ + "/" + kShotsFolderName;
  // Failures surface as a database that cannot be opened.
  DataFolder::prepare(dataDir_);
  DataFolder::prepare(shotsDir_);
  openStore();
  store_->setWriteObserver(
      [health = saveHealth_](WriteFailure failure) { health->noteDatabaseWrite(failure); });

  state_.diagnosticsConsent = store_->settings().setting("diagnostics_consent") == "1";
  const std::string endpoint =
      ProviderResolver::diagnosticsURL(env).value_or(ProviderResolver::kBuiltInDiagnosticsURL);
  Diagnostics::Options options;
  options.appVersion = parts_.appVersion;
  options.buildNumber = parts_.buildNumber;
  options.clock = parts_.clock;
  options.logRequest = [net = net_](NetworkLogEntry entry) { net->record(std::move(entry)); };
  diagnostics_ = std::make_shared<Diagnostics>(
      endpoint,
      [store = store_, salt = analyticsSalt_] {
        return analyticsHash(store->settings().setting("device_id"), salt);
      },
      dataDir_, state_.diagnosticsConsent, [net = net_] { return net->isOffline(); }, options);
  crashReporter_ = std::make_shared<CrashReporter>(diagnostics_);
  if (parts_.crashHook) parts_.crashHook->start(*crashReporter_);

  if (parts_.permissions) state_.permissions = parts_.permissions->status();
  seedDeviceIdIfNeeded();
  if (auto stored = store_->settings().setting("appearance")) {
    if (auto pref = appearancePreferenceFromRawValue(*stored)) state_.appearance = *pref;
  }

  if (parts_.terminationGuard) {
    parts_.terminationGuard->setShutdownHandler(
        [this](bool starting) { onMain([this, starting] { onSystemShutdown(starting); }); });
  }
  // The keyring may take its time: never on the main thread, where views ask for it.
  quickWork_.post([this](const std::stop_token&) { refreshKeyPresence(); });
  if (parts_.startLoops) {
    startLoops();
    catchUpAttribution();
  }
}

AppCore::~AppCore() { shutdown(); }

std::string AppCore::defaultDataDir(const Environment& env) {
  std::string path = DataFolder::pathFor(env.get("XDG_DATA_HOME"), env.get("HOME"));
  if (!path.empty()) DataFolder::prepare(path);
  return path;
}

std::string AppCore::analyticsHash(const std::optional<std::string>& deviceId,
                                   std::string_view salt) {
  std::string text = deviceId.value_or("anon");
  text.append(salt);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return hex(digest, 8);
}

void AppCore::openStore() {
  const std::string path = dataDir_ + "/" + kDatabaseFileName;
  std::string problem;
  try {
    store_ = std::make_shared<Store>(path);
    // A database left readable by others is tightened to its owner.
    DataFolder::narrowToOwner(path, 0600);
    return;
  } catch (const std::exception& e) {
    problem = path + ": " + e.what();
  }
  try {
    store_ = std::shared_ptr<Store>(Store::inMemory());
  } catch (const std::exception&) {
    std::fputs("cannot open store\n", stderr);
    std::abort();
  }
  state_.storeTemporary = true;
  state_.storeProblem = problem;
  // Frames of a run that keeps no rows must not be left in the lasting folder, where
  // nothing would ever point at them.
  const auto tmp = parts_.environment->get("TMPDIR");
  std::string pattern =
      (tmp && !tmp->empty() ? *tmp : std::string("/tmp")) + "/tavro-frames-XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr) {
    shotsDir_ = pattern;
    privateShotsDir_ = true;
  } else {
    shotsDir_.clear();
  }
}

void AppCore::seedDeviceIdIfNeeded() {
  const auto existing = store_->settings().setting("device_id");
  if (existing && !existing->empty()) return;
  if (!parts_.randomBytes) return;
  // Without random bytes nothing is stored: the next start tries again.
  const auto bytes = parts_.randomBytes(32);
  if (!bytes || bytes->size() != 32) return;
  store_->settings().setSettingIfEmpty("device_id", hex(bytes->data(), bytes->size()));
}

void AppCore::setListener(Listener listener) { listener_ = std::move(listener); }

void AppCore::notify(StateField field) {
  if (listener_) listener_(field);
}

void AppCore::onMain(std::function<void()> fn) {
  parts_.mainThread([alive = std::weak_ptr<int>(alive_), fn = std::move(fn)] {
    if (alive.lock()) fn();
  });
}

void AppCore::setDiagnosticsConsent(bool on) {
  publish(&AppState::diagnosticsConsent, StateField::diagnosticsConsent, on);
  storeWork_.post([this, on](const std::stop_token&) {
    const std::string wanted = on ? "1" : "0";
    store_->settings().setSetting("diagnostics_consent", wanted);
    // A choice that did not reach the database would be overturned at the next launch;
    // for "off" that would mean uploads against the user's word.
    const bool held = store_->settings().setting("diagnostics_consent") == wanted;
    onMain(
        [this, held] { publish(&AppState::consentNotSaved, StateField::consentNotSaved, !held); });
    diagnostics_->setConsent(on);
  });
}

void AppCore::startRecording() {
  if (state_.recording) return;
  publish(&AppState::recording, StateField::recording, true);
  recFlag_->set(true);
  // The estimation loop, asleep while recording was off, looks for frames on its timer again.
  estimationNews_->add();
  publish(&AppState::recordingSinceMs, StateField::recordingSinceMs, parts_.clock->nowMs());
  publish(&AppState::captureCount, StateField::captureCount, int64_t{0});
  noteRecordingStarted();
  if (parts_.terminationGuard) parts_.terminationGuard->acquire();
}

void AppCore::stopRecording() {
  if (!state_.recording) return;
  publish(&AppState::recording, StateField::recording, false);
  recFlag_->set(false);
  if (parts_.terminationGuard) parts_.terminationGuard->release();
  startPostStopAttribution();
}

void AppCore::countCapture(int64_t ts) {
  // A look the loop took before this recording began (held back by a busy database, or
  // from the recording before) is not this recording's.
  if (!state_.recording || ts < state_.recordingSinceMs) return;
  publish(&AppState::captureCount, StateField::captureCount, state_.captureCount + 1);
}

void AppCore::startLoops() {
  if (loopsRunning_ || shutDown_) return;
  loopsRunning_ = true;
  if (parts_.collector && parts_.shotter) {
    // A loop paused for a system shutdown that was called off keeps its frame memory.
    if (!captureLoop_) {
      captureLoop_ = std::make_shared<CaptureLoop>(CaptureLoopParts{
          .recFlag = recFlag_,
          .collector = parts_.collector,
          .shotter = parts_.shotter,
          .git = git_,
          .store = store_,
          .shotsDir = shotsDir_,
          .clock = parts_.clock,
          .captureStored = [this](int64_t ts) { onMain([this, ts] { countCapture(ts); }); },
          .saveHealth = saveHealth_,
          .framesStored = estimationNews_,
      });
    }
    loopThreads_.emplace_back(
        [loop = captureLoop_, sleeper = parts_.sleeper](const std::stop_token& stop) {
          ThreadPriority::lowerThisThread(kLoopNice, "tavro-capture");
          loop->run(stop, *sleeper);
        });
  }
  if (parts_.recognizer) {
    if (!estimationLoop_) {
      estimationLoop_ = std::make_shared<EstimationLoop>(
          EstimationLoopParts{store_, parts_.recognizer, parts_.clock, recFlag_, estimationNews_});
    }
    loopThreads_.emplace_back(
        [loop = estimationLoop_, sleeper = parts_.sleeper](const std::stop_token& stop) {
          ThreadPriority::lowerThisThread(kRecognitionNice, "tavro-estimate");
          loop->run(stop, *sleeper);
        });
  }
  loopThreads_.emplace_back([this](const std::stop_token& stop) {
    ThreadPriority::lowerThisThread(kLoopNice, "tavro-summary");
    liveSummaryLoop(stop);
  });
  loopThreads_.emplace_back([this](const std::stop_token& stop) {
    ThreadPriority::lowerThisThread(kLoopNice, "tavro-narrative");
    liveNarrativeLoop(stop);
  });
}

void AppCore::stopLoops() {
  // Every loop is asked first, so they wind down side by side; then each is joined.
  for (auto& thread : loopThreads_) thread.request_stop();
  loopThreads_.clear();
  loopsRunning_ = false;
}

void AppCore::onSystemShutdown(bool starting) {
  if (shutDown_) return;
  if (starting) {
    // The system waits for the guard: finish what is being written, then let it go.
    stopLoops();
    if (parts_.terminationGuard) parts_.terminationGuard->release();
    return;
  }
  // The shutdown was called off: record on as before.
  if (parts_.startLoops) startLoops();
  if (state_.recording && parts_.terminationGuard) parts_.terminationGuard->acquire();
}

void AppCore::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // The guard's thread may be about to post a shutdown notice: silence it first.
  if (parts_.terminationGuard) parts_.terminationGuard->setShutdownHandler(nullptr);
  // The user's settings and the marks of days to attribute asked for so far are written;
  // a model call in progress is cut short; days not yet attributed keep their mark.
  storeWork_.drain();
  storeWork_.stop();
  quickWork_.stop();
  attributionWork_.stop();
  stopLoops();
  if (parts_.terminationGuard) parts_.terminationGuard->release();
  if (privateShotsDir_ && !shotsDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(shotsDir_, ec);
  }
}

}  // namespace tavro
