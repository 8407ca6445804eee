#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/AppCoreParts.h"
#include "core/AppState.h"
#include "core/AtomicBool.h"
#include "core/AttributionResult.h"
#include "core/BackgroundQueue.h"
#include "core/EventCount.h"
#include "core/NarrativePacing.h"
#include "core/ProviderSettingsResult.h"
#include "core/RecapResult.h"
#include "core/SaveHealth.h"
#include "core/SynthMemCache.h"
#include "model/ActivityRule.h"
#include "model/AppearancePreference.h"
#include "model/Category.h"
#include "model/Client.h"
#include "model/Hints.h"
#include "model/Invoice.h"
#include "model/LiveNarrative.h"
#include "model/NetworkLogEntry.h"
#include "model/Overview.h"
#include "model/Project.h"
#include "model/ProviderSettingsUpdate.h"
#include "model/ProviderSettingsView.h"
#include "model/SegmentEvidence.h"
#include "model/SessionSegment.h"
#include "model/SessionSummary.h"
#include "model/Suggestion.h"
#include "model/Task.h"
#include "seams/CredentialStore.h"
#include "store/Store.h"
#include "synthesis/ProviderResolver.h"
#include "synthesis/SynthesisInput.h"

namespace tavro {

class CaptureLoop;
class CrashReporter;
class Diagnostics;
class EstimationLoop;
class NetworkLog;

// The one application object: owns the services of the run (store, network log, capture
// components, diagnostics), publishes the state the views observe and runs the four
// background loops. Qt-free; the Qt layer mirrors its state through one bridge object.
//
// Threads: the constructor, every operation marked "main" and the listener run on the main
// thread; published state changes only there. After the constructor the main thread never
// reaches the store (a database that another program holds would freeze the window): the
// "main" operations hand their store work to a thread of the core, and every operation
// that reads or writes the store is for other threads, publishing through the executor.
// The loops run on threads of their own and reach the main thread only through the
// executor. shutdown() (also run by the destructor) stops and joins every thread the core
// started.
class AppCore {
 public:
  using Listener = std::function<void(StateField)>;

  // The whole start-up: folders, database (a temporary in-memory one when the file cannot
  // be opened), diagnostics, crash reporting, grants, the installation identifier, the
  // appearance, then the loops. Stops the process only when not even memory can hold a
  // database ("cannot open store").
  explicit AppCore(AppCoreParts parts);
  ~AppCore();
  AppCore(const AppCore&) = delete;
  AppCore& operator=(const AppCore&) = delete;

  // --- Start-up and recording ---

  // `$XDG_DATA_HOME/app.tavro.desktop` (else `$HOME/.local/share/app.tavro.desktop`),
  // created 0700 when missing; empty when neither variable gives an absolute folder.
  static std::string defaultDataDir(const Environment& env);
  // 16 lower-case hex digits: the start of SHA-256 over the identifier ("anon" when absent)
  // followed by the salt.
  static std::string analyticsHash(const std::optional<std::string>& deviceId,
                                   std::string_view salt = TAVRO_ANALYTICS_SALT);

  // Main thread only.
  const AppState& state() const { return state_; }
  // Called on the main thread after a published field changed. Main thread only.
  void setListener(Listener listener);

  // Main. Publishes the choice; then, off the main thread, stores it and tells diagnostics;
  // when the stored value does not read back as written, diagnostics stay off and
  // consentNotSaved is published.
  void setDiagnosticsConsent(bool on);
  // Main. Turns recording on (once) and takes the termination guard.
  void startRecording();
  // Main. Turns recording off (once), lets the guard go and starts the day's attribution.
  void stopRecording();

  // Stops every loop after its current step (a write in progress is finished), lets the
  // termination guard go and joins every thread. Idempotent; main thread.
  void shutdown();

  // --- Synthesis ---

  // The summary of a span, from the caches when nothing new was estimated; may call the
  // model (blocks). Never on the main thread.
  SessionSummary synthesizeCached(int64_t from, int64_t to, const std::stop_token& stop = {});
  // Today's local rollup without model or cache.
  SessionSummary liveRollup(int64_t from, int64_t to);
  // Project names made canonical through the stored aliases.
  SessionSummary canonicalize(const SessionSummary& summary);
  // Recomputes the live summary in the background at once, while recording. Any thread.
  void recomputeLiveNow();
  // The live narrative when it belongs to a span starting at `spanFromMs`; none when it was
  // written before that span began.
  std::optional<LiveNarrative> liveNarrativeFor(int64_t spanFromMs) const;

  // --- Attribution ---

  // Attributes the span's segments to projects; busy (and nothing written) when another
  // attribution is running. Never on the main thread.
  AttributionResult runAttributionSync(int64_t from, int64_t to,
                                       const std::optional<std::string>& intent,
                                       const std::stop_token& stop = {});

  // --- Corrections and labelling questions (never on the main thread) ---

  // Each change is one transaction with the drop of the summaries it makes stale, and
  // answers whether it held; one that did not hold changed nothing (an unanswered question
  // stays pending).
  bool reclassifySegment(const SessionSegment& segment, const std::string& category);
  bool answerSuggestion(const Suggestion& suggestion, const std::string& category, bool billable);
  void dismissSuggestion(const Suggestion& suggestion);
  // Reads the pending questions and publishes them; a read that failed, or that another
  // one overtook, is not published.
  void refreshSuggestions();
  std::vector<ActivityRule> editableRules();
  bool forgetRule(const std::string& matchValue);

  // --- Evidence and recap (never on the main thread) ---

  SegmentEvidence segmentEvidence(const SessionSegment& segment, int64_t endMs,
                                  const std::string& model);
  RecapResult generateRecap(int64_t from, int64_t to, std::stop_token stop = {});

  // --- Settings, permissions and data ---

  void refreshPermissions();      // main
  void requestPermissions();      // main
  void setOffline(bool offline);  // main
  // Main; the choice is stored off the main thread.
  void setAppearance(AppearancePreference value);
  // The rest reads or writes the store: never on the main thread.
  ProviderSettingsView providerSettings();
  // May wait on the credential store: never on the main thread.
  ProviderSettingsResult setProviderSettings(const ProviderSettingsUpdate& update);
  std::string profileRole();
  std::string profileSummary();
  bool setProfileRole(const std::string& text);
  bool setProfileSummary(const std::string& text);
  int64_t capturesCountSince(int64_t sinceMs);
  // Frames of [fromMs, toMs) whose text is not read yet (given-up frames count as read).
  int64_t pendingFrames(int64_t fromMs, int64_t toMs);
  std::vector<NetworkLogEntry> networkLog();
  Overview overview(int64_t from, int64_t to, const std::optional<std::string>& project);
  std::vector<Client> listClients();
  std::vector<Project> listProjects();
  std::vector<Invoice> listInvoices();
  std::vector<Category> listCategories();
  std::vector<Task> listTasks(int64_t projectId);
  // Writes answer whether the store confirmed them; creations the new id, or 0.
  int64_t createClient(const Client& client);
  bool updateClient(const Client& client);
  bool archiveClient(int64_t id);
  int64_t createProject(const Project& project);
  bool updateProject(const Project& project);
  bool updateProjectHints(int64_t projectId, const Hints& hints);
  bool archiveProject(int64_t id);
  std::vector<ProjectTotal> projectTotals();
  std::optional<std::string> dayIntent(const std::string& date);
  bool setDayIntent(const std::string& date, const std::string& text);

  // Blocks until the work the core handed to its own background threads so far is done:
  // the store work of "main" operations, the live summary on demand, key look-ups, the
  // attribution of recorded days (tests).
  void drainBackgroundWork();

  // --- The services of the run ---

  const std::string& dataDir() const { return dataDir_; }
  // Where frame images go: "screenshots" in the data folder, or a private folder of this
  // run (removed at shutdown) while the database is temporary.
  const std::string& shotsDir() const { return shotsDir_; }
  Store& store() { return *store_; }
  Diagnostics& diagnostics() { return *diagnostics_; }

 private:
  void openStore();
  void seedDeviceIdIfNeeded();
  void startLoops();
  void stopLoops();
  void onSystemShutdown(bool starting);
  // Main. Counts an observation the capture loop stored, when it belongs to the recording.
  void countCapture(int64_t ts);
  // Runs fn on the main thread unless the core is gone by then.
  void onMain(std::function<void()> fn);
  void notify(StateField field);
  template <typename T>
  void publish(T AppState::*member, StateField field, T value) {
    if (state_.*member == value) return;
    state_.*member = std::move(value);
    notify(field);
  }

  // The live loops and the work that follows a stop; defined with the synthesis and
  // attribution operations.
  void liveSummaryLoop(const std::stop_token& stop);
  void liveNarrativeLoop(const std::stop_token& stop);
  void startPostStopAttribution();
  // Runs a store change that drops the stored summaries in its own transaction, and drops
  // the memory ones with it: no summary computed before the change is cached or shown
  // after it. The change's answer.
  bool invalidateSynthesis(const std::function<bool()>& change);
  // A summary with the cache generation its inputs were read under.
  struct Synthesized {
    SessionSummary summary;
    uint64_t generation = 0;
  };
  Synthesized synthesize(int64_t from, int64_t to, const std::stop_token& stop);
  // Today's local rollup so far, published from the main thread unless it has seen a stop
  // meanwhile; with `refreshQuestions` the pending questions are read again after it.
  void publishLiveRollup(bool refreshQuestions);

  // Synthesis helpers.
  SynthesisInput synthesisInput(int64_t from, int64_t to, std::vector<SynthFrame> frames,
                                int64_t pending, bool withProfile);
  std::optional<std::string> profilePrompt();
  const Environment& environmentLookup() const;
  // The user's key item; one that holds nothing when the parts gave none.
  CredentialStore& credentials();
  int64_t startOfDay(int64_t ms) const;

  // Attribution helpers: one span with the flag already held (the blocks written; none
  // when they could not be, a read failed, or a quit cut the run short); every recorded
  // day since a time, after the span's frames are estimated, clearing the mark only when
  // `sawTheMark` (it was read, so no older day can be left behind); the marker of days left
  // to attribute.
  std::optional<int64_t> attributeSpan(int64_t from, int64_t to,
                                       const std::optional<std::string>& intent,
                                       const std::stop_token& stop);
  void attributeRecordedDays(int64_t sinceMs, const std::stop_token& stop, bool sawTheMark = true);
  void noteRecordingStarted();
  void catchUpAttribution();

  // Settings helpers: the presence of the user's key item, looked up off the main thread.
  void refreshKeyPresence();
  // The pending questions, read now; `ticket` orders them against other reads.
  std::vector<Suggestion> readPendingSuggestions(uint64_t& ticket);
  // Main: publishes questions read with `ticket`, unless a later read was published.
  void publishPendingSuggestions(std::vector<Suggestion> pending, uint64_t ticket);
  bool storeSetting(std::string_view key, const std::string& value);

  AppCoreParts parts_;
  AppState state_;
  Listener listener_;
  // Expires when the core goes, so work posted to the main thread can tell.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  std::string dataDir_;
  std::string shotsDir_;
  // The run-private frame folder of a temporary database; removed at shutdown.
  bool privateShotsDir_ = false;
  std::string analyticsSalt_;
  std::shared_ptr<Store> store_;
  std::shared_ptr<NetworkLog> net_;
  std::shared_ptr<const GitContext> git_;
  std::shared_ptr<Diagnostics> diagnostics_;
  std::shared_ptr<CrashReporter> crashReporter_;
  std::shared_ptr<AtomicBool> recFlag_ = std::make_shared<AtomicBool>(false);
  // Raised when a frame is stored or a recording starts: what wakes the estimation loop.
  std::shared_ptr<EventCount> estimationNews_ = std::make_shared<EventCount>();
  // How this run's writes go; published as saveProblem.
  std::shared_ptr<SaveHealth> saveHealth_;
  AtomicBool attributing_{false};

  // The loops start, pause and stop on the main thread only.
  bool loopsRunning_ = false;
  bool shutDown_ = false;
  std::shared_ptr<CaptureLoop> captureLoop_;
  std::shared_ptr<EstimationLoop> estimationLoop_;
  std::vector<std::jthread> loopThreads_;

  // Summaries by span start; its lock is held only briefly (see SynthMemCache).
  SynthMemCache memCache_;
  // Survives pauses of the loops (a system shutdown that was called off).
  NarrativePacing narrativePacing_;
  // Whether the user's key item exists, as last looked up; absent before the first look.
  mutable std::mutex keyPresenceLock_;
  std::optional<bool> keyPresent_;
  // Tickets of the reads of the pending questions: handed out by any thread, the last one
  // published kept on the main thread.
  std::atomic<uint64_t> suggestionsRead_{0};
  uint64_t suggestionsShown_ = 0;
  // The store work of "main" operations (settings, the marks of days to attribute), in
  // the order they were asked for; finished at shutdown. Short work handed off the main
  // thread (the live summary on demand, key look-ups), and the attribution of recorded
  // days after a stop or at launch; both stop at shutdown.
  BackgroundQueue storeWork_{"tavro-store", 0};
  BackgroundQueue quickWork_{"tavro-live", 10};
  BackgroundQueue attributionWork_{"tavro-attribute", 10};
};

}  // namespace tavro
