/*
 * Connects the application core to the Qt views. It publishes the core's state as properties, and
 * the core's listener turns each state change into that property's signal. Quick actions go
 * straight to the core on the calling thread. The pages' own data (catalog, rules, profile,
 * provider settings) is read and changed on a single data thread. Longer work runs on a small
 * pool: summaries, evidence, recaps, attribution, overviews and settings saves. Each asynchronous
 * call returns a token at once and later emits a signal carrying that token with the result.
 * Per-part counters of changes in flight, plus a retry after failed reads, decide when fresh data
 * replaces what the pages show.
 */
#include "app/AppCoreBridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <utility>

#include "app/RecordVariant.h"
#include "core/AppCore.h"
#include "store/Store.h"
#include "synthesis/ProviderResolver.h"

namespace tavro {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The variable that tells a relaunched instance to wait for the one that started it.
constexpr const char* kRelaunchMarker = "TAVRO_RELAUNCHED";

// How long a read that failed waits before it is tried again. Each try costs the data
// thread one short wait on the lock while the database stays held.
constexpr std::chrono::milliseconds kReadAgainAfter{1000};

}  // namespace

// The listener is installed before the first load so that no state change is missed. The load's
// results arrive only later, through a queued delivery, so the page data starts out
// default-constructed.
AppCoreBridge::AppCoreBridge(AppCore& core, QObject* parent) : CoreBridge(parent), core_(core) {
  // Enough for a summary, an evidence card and a settings save at the same time; a view
  // that asks again while one runs waits its turn instead of starting another thread.
  pool_.setMaxThreadCount(3);
  // One thread: the pages' changes land in the order they were made, and a read asked for
  // after a change sees it.
  dataThread_.setMaxThreadCount(1);
  core_.setListener([this](StateField field) { onStateChanged(field); });
  // The qualified call names this class's own version and asks for all four parts.
  AppCoreBridge::reloadData();
}

// The listener is cleared first so that the core cannot call into an object that is being
// destroyed while the requests finish.
AppCoreBridge::~AppCoreBridge() {
  core_.setListener(nullptr);
  finishRequests();
}

// The order matters. Asking to stop first lets running work that watches the token end early.
// Clearing drops tasks that are queued but not yet started. Only then does the wait block, and it
// lasts only until the tasks already running return.
void AppCoreBridge::finishRequests() {
  stop_.request_stop();
  pool_.clear();
  dataThread_.clear();
  pool_.waitForDone();
  dataThread_.waitForDone();
}

// Unlike finishRequests, this neither stops nor drops anything: every queued and running task
// completes. Their deliveries still sit in the event loop until it runs.
void AppCoreBridge::waitForRequests() {
  pool_.waitForDone();
  dataThread_.waitForDone();
}

void AppCoreBridge::setTrayAvailable(bool available) {
  // Emits only on a real change, so repeated reports of the same availability stay silent.
  if (trayAvailable_ == available) return;
  trayAvailable_ = available;
  Q_EMIT trayAvailableChanged();
}

// One signal per state field, so a view bound to one property is not re-evaluated when another
// field changes.
void AppCoreBridge::onStateChanged(StateField field) {
  switch (field) {
    case StateField::recording:
      Q_EMIT recordingChanged();
      break;
    case StateField::permissions:
      Q_EMIT permissionsChanged();
      break;
    case StateField::offline:
      Q_EMIT offlineChanged();
      break;
    case StateField::appearance:
      Q_EMIT appearanceChanged();
      break;
    case StateField::diagnosticsConsent:
      Q_EMIT diagnosticsConsentChanged();
      break;
    case StateField::liveSummary:
      Q_EMIT liveSummaryChanged();
      break;
    case StateField::liveNarrative:
      Q_EMIT liveNarrativeChanged();
      break;
    case StateField::recordingSinceMs:
      Q_EMIT recordingSinceMsChanged();
      break;
    case StateField::pendingSuggestions:
      Q_EMIT pendingSuggestionsChanged();
      break;
    case StateField::storeTemporary:
      Q_EMIT storeTemporaryChanged();
      break;
    case StateField::storeProblem:
      Q_EMIT storeProblemChanged();
      break;
    case StateField::consentNotSaved:
      Q_EMIT consentNotSavedChanged();
      break;
    case StateField::captureCount:
      Q_EMIT captureCountChanged();
      break;
    case StateField::saveProblem:
      Q_EMIT saveProblemChanged();
      break;
  }
}

// The token is taken from nextToken_ before the task is queued, so the first request returns 1,
// the next 2, and so on. A caller can store it and match it against the token in the later signal.
// The work gets a copy of the bridge's stop token. Its result is moved into the queued call, so
// deliver runs on this object's thread, never on the pool's.
template <typename Work, typename Deliver>
int AppCoreBridge::runAsync(QThreadPool& pool, Work work, Deliver deliver) {
  const int token = ++nextToken_;
  pool.start([this, token, work = std::move(work), deliver = std::move(deliver),
              stop = stop_.get_token()]() mutable {
    // Work on the data thread ignores the token. Summaries, recaps and attribution pass it on to
    // the core.
    auto result = work(stop);
    // Queued to this object: dropped unanswered if the bridge is already going away.
    QMetaObject::invokeMethod(
        this,
        [this, token, result = std::move(result), deliver = std::move(deliver)]() {
          deliver(token, result);
        },
        Qt::QueuedConnection);
  });
  return token;
}

// --- Published state ---

bool AppCoreBridge::recording() const { return core_.state().recording; }

qint64 AppCoreBridge::recordingSinceMs() const { return core_.state().recordingSinceMs; }

QVariantMap AppCoreBridge::permissions() const {
  return RecordVariant::toMap(core_.state().permissions);
}

bool AppCoreBridge::offline() const { return core_.state().offline; }

QString AppCoreBridge::appearance() const {
  // The enum's raw string form, the same form that setAppearance accepts back.
  return qs(std::string(rawValue(core_.state().appearance)));
}

bool AppCoreBridge::diagnosticsConsent() const { return core_.state().diagnosticsConsent; }

QVariant AppCoreBridge::liveSummary() const {
  const auto& summary = core_.state().liveSummary;
  // With no summary yet, the views get an invalid QVariant, which QML sees as undefined rather
  // than an empty map.
  return summary ? QVariant(RecordVariant::toMap(*summary)) : QVariant();
}

QVariant AppCoreBridge::liveNarrative() const {
  const auto& narrative = core_.state().liveNarrative;
  return narrative ? QVariant(RecordVariant::toMap(*narrative)) : QVariant();
}

QVariantList AppCoreBridge::pendingSuggestions() const {
  return RecordVariant::toList(core_.state().pendingSuggestions);
}

bool AppCoreBridge::storeTemporary() const { return core_.state().storeTemporary; }

QString AppCoreBridge::storeProblem() const { return qs(core_.state().storeProblem); }

bool AppCoreBridge::consentNotSaved() const { return core_.state().consentNotSaved; }

int AppCoreBridge::captureCount() const {
  // Beyond any recording: looks five seconds apart would take three centuries to get there.
  return static_cast<int>(std::min<int64_t>(core_.state().captureCount, INT_MAX));
}

QString AppCoreBridge::saveProblem() const { return qs(core_.state().saveProblem); }

// --- Main-thread operations ---

void AppCoreBridge::startRecording() { core_.startRecording(); }

void AppCoreBridge::stopRecording() { core_.stopRecording(); }

void AppCoreBridge::recomputeLiveNow() { core_.recomputeLiveNow(); }

void AppCoreBridge::refreshPermissions() { core_.refreshPermissions(); }

void AppCoreBridge::requestPermissions() { core_.requestPermissions(); }

// The new process gets the same arguments minus the program name, plus a copy of the system
// environment with the marker added.
void AppCoreBridge::relaunch() {
  // Our own executable, started directly (no shell), told to wait for this instance's lock.
  QProcess process;
  process.setProgram(QCoreApplication::applicationFilePath());
  process.setArguments(QCoreApplication::arguments().mid(1));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kRelaunchMarker), QStringLiteral("1"));
  process.setProcessEnvironment(env);
  // This instance quits only if the new one started; on failure it keeps running and nothing is
  // reported.
  if (process.startDetached()) QCoreApplication::quit();
}

void AppCoreBridge::setOffline(bool offline) { core_.setOffline(offline); }

void AppCoreBridge::setAppearance(const QString& appearance) {
  // A string that names no appearance is ignored; the core is not called.
  if (auto value = appearancePreferenceFromRawValue(appearance.toStdString())) {
    core_.setAppearance(*value);
  }
}

void AppCoreBridge::setDiagnosticsConsent(bool on) { core_.setDiagnosticsConsent(on); }

void AppCoreBridge::checkForUpdates() { updater_.checkForUpdates(); }

void AppCoreBridge::showMainWindow() { Q_EMIT showMainWindowRequested(); }

void AppCoreBridge::openSettings() { Q_EMIT openSettingsRequested(); }

void AppCoreBridge::showTrayPanel() { Q_EMIT showTrayPanelRequested(); }

void AppCoreBridge::quit() { QCoreApplication::quit(); }

QVariantList AppCoreBridge::networkLog() { return RecordVariant::toList(core_.networkLog()); }

QVariant AppCoreBridge::liveNarrativeFor(qint64 spanFromMs) {
  auto narrative = core_.liveNarrativeFor(spanFromMs);
  return narrative ? QVariant(RecordVariant::toMap(*narrative)) : QVariant();
}

// --- The pages' data, on the data thread ---

AppCoreBridge::Data AppCoreBridge::readData(unsigned parts) {
  // Whether the result is whole is judged by the store's failed-read counter before and after, not
  // part by part. For example, 4 before and 5 after marks every part of this Data as incomplete,
  // even if only one list failed.
  Data read;
  const uint64_t failedBefore = core_.store().failedReads();
  if ((parts & kCatalog) != 0) {
    read.categories = RecordVariant::toList(core_.listCategories());
    read.clients = RecordVariant::toList(core_.listClients());
    read.projects = RecordVariant::toList(core_.listProjects());
    // QVariantMap keys are strings, so each project's totals are keyed by its id as text, e.g.
    // "12" -> {ms, billableMs}.
    for (const auto& total : core_.projectTotals()) {
      read.projectTotals.insert(
          QString::number(total.projectId),
          QVariantMap{{QStringLiteral("ms"), static_cast<qint64>(total.ms)},
                      {QStringLiteral("billableMs"), static_cast<qint64>(total.billableMs)}});
    }
  }
  if ((parts & kRules) != 0) read.editableRules = RecordVariant::toList(core_.editableRules());
  if ((parts & kProfile) != 0) {
    read.profileRole = qs(core_.profileRole());
    read.profileSummary = qs(core_.profileSummary());
  }
  if ((parts & kProvider) != 0) {
    read.providerSettings = RecordVariant::toMap(core_.providerSettings());
  }
  read.whole = core_.store().failedReads() == failedBefore;
  return read;
}

void AppCoreBridge::publishData(const Data& read, unsigned parts) {
  // Failed reads pile up in unread_, and only the first one arms the timer. Suppose kRules fails,
  // then kCatalog fails within the second. unread_ holds both bits, a single reload of both runs,
  // and exchange clears unread_ before that reload starts.
  if (!read.whole) {
    // While another program holds the database every list would read empty: the pages
    // would show no clients, projects or rules, and a change that failed would look done.
    // What is shown stays until a read goes through.
    const bool waiting = unread_ != 0;
    unread_ |= parts;
    if (!waiting) {
      QTimer::singleShot(kReadAgainAfter, this, [this] {
        // No reload is queued once shutdown has asked to stop.
        if (!stop_.stop_requested()) reload(std::exchange(unread_, 0U));
      });
    }
    return;
  }
  // Assigns and signals only on a difference, so a reload that finds the same data causes no view
  // updates.
  auto take = [](auto& field, const auto& value, void (AppCoreBridge::*changed)(),
                 AppCoreBridge* self) {
    if (field == value) return;
    field = value;
    Q_EMIT(self->*changed)();
  };
  // A part is skipped while any change to it is still in flight. Otherwise an older read could
  // overwrite a value shown ahead of its write. The indices 0 to 3 must match the bit positions
  // that runChange counts.
  auto settled = [&](unsigned part, int index) {
    return (parts & part) != 0 && changing_.at(index) == 0;
  };
  if (settled(kCatalog, 0)) {
    take(data_.categories, read.categories, &AppCoreBridge::categoriesChanged, this);
    take(data_.clients, read.clients, &AppCoreBridge::clientsChanged, this);
    take(data_.projects, read.projects, &AppCoreBridge::projectsChanged, this);
    take(data_.projectTotals, read.projectTotals, &AppCoreBridge::projectTotalsChanged, this);
  }
  if (settled(kRules, 1)) {
    take(data_.editableRules, read.editableRules, &AppCoreBridge::editableRulesChanged, this);
  }
  if (settled(kProfile, 2)) {
    take(data_.profileRole, read.profileRole, &AppCoreBridge::profileRoleChanged, this);
    take(data_.profileSummary, read.profileSummary, &AppCoreBridge::profileSummaryChanged, this);
  }
  if (settled(kProvider, 3)) {
    take(data_.providerSettings, read.providerSettings, &AppCoreBridge::providerSettingsChanged,
         this);
  }
}

template <typename Change>
int AppCoreBridge::runChange(unsigned parts, Change change) {
  for (int i = 0; i < kDataParts; ++i) {
    if ((parts & (1U << i)) != 0) ++changing_.at(i);
  }
  return runAsync(
      dataThread_,
      [this, parts, change = std::move(change)](const std::stop_token&) mutable {
        // The change and the read run in one task on the one-thread data pool, so the read always
        // sees this change.
        const bool ok = change();
        return std::make_pair(ok, readData(parts));
      },
      [this, parts](int token, const std::pair<bool, Data>& result) {
        // Counters go down before publishing, so the read of the last change in flight is the one
        // that reaches the pages.
        for (int i = 0; i < kDataParts; ++i) {
          if ((parts & (1U << i)) != 0) --changing_.at(i);
        }
        publishData(result.second, parts);
        // Views learn whether the change itself succeeded; the new data has already been published
        // just before.
        Q_EMIT changeDone(token, result.first);
      });
}

void AppCoreBridge::reloadData() { reload(kAllData); }

// A plain read with no counters: the parts it publishes are still held back while a change to them
// runs.
void AppCoreBridge::reload(unsigned parts) {
  runAsync(
      dataThread_, [this, parts](const std::stop_token&) { return readData(parts); },
      [this, parts](int, const Data& read) { publishData(read, parts); });
}

// On the data thread so that it is ordered with the pages' changes and reads. Nothing is delivered
// back beyond completion.
void AppCoreBridge::refreshSuggestions() {
  runAsync(
      dataThread_,
      [this](const std::stop_token&) {
        core_.refreshSuggestions();
        return true;
      },
      [](int, bool) {});
}

void AppCoreBridge::answerSuggestion(const QVariantMap& suggestion, const QString& category,
                                     bool billable) {
  // A map that does not parse into a suggestion reports failure without calling the core. The
  // rules part is read again afterwards.
  runChange(kRules, [this, s = RecordVariant::suggestionFromMap(suggestion),
                     category = category.toStdString(),
                     billable] { return s && core_.answerSuggestion(*s, category, billable); });
}

void AppCoreBridge::dismissSuggestion(const QVariantMap& suggestion) {
  // Parts 0: no counters are touched and nothing is read back. The success flag only says whether
  // the map parsed.
  runChange(0, [this, s = RecordVariant::suggestionFromMap(suggestion)] {
    if (s) core_.dismissSuggestion(*s);
    return s.has_value();
  });
}

int AppCoreBridge::setProfileRole(const QString& text) {
  // Shown at once, as typed; the read after the write puts back what the store kept.
  if (data_.profileRole != text) {
    data_.profileRole = text;
    Q_EMIT profileRoleChanged();
  }
  return runChange(kProfile,
                   [this, text = text.toStdString()] { return core_.setProfileRole(text); });
}

int AppCoreBridge::setProfileSummary(const QString& text) {
  if (data_.profileSummary != text) {
    data_.profileSummary = text;
    Q_EMIT profileSummaryChanged();
  }
  return runChange(kProfile,
                   [this, text = text.toStdString()] { return core_.setProfileSummary(text); });
}

int AppCoreBridge::createClient(const QVariantMap& client) {
  return runChange(kCatalog, [this, record = RecordVariant::fromMap<Client>(client)] {
    // A creation counts as done only when the core returns a positive id.
    return record && core_.createClient(*record) > 0;
  });
}

int AppCoreBridge::updateClient(const QVariantMap& client) {
  return runChange(kCatalog, [this, record = RecordVariant::fromMap<Client>(client)] {
    return record && core_.updateClient(*record);
  });
}

int AppCoreBridge::archiveClient(qint64 id) {
  return runChange(kCatalog, [this, id] { return core_.archiveClient(id); });
}

int AppCoreBridge::createProject(const QVariantMap& project) {
  return runChange(kCatalog, [this, record = RecordVariant::fromMap<Project>(project)] {
    return record && core_.createProject(*record) > 0;
  });
}

int AppCoreBridge::updateProject(const QVariantMap& project) {
  return runChange(kCatalog, [this, record = RecordVariant::fromMap<Project>(project)] {
    return record && core_.updateProject(*record);
  });
}

int AppCoreBridge::archiveProject(qint64 id) {
  return runChange(kCatalog, [this, id] { return core_.archiveProject(id); });
}

int AppCoreBridge::reclassifySegment(const QVariantMap& segment, const QString& category) {
  // Blocks of the segment may change category and billable time: the totals too.
  return runChange(kRules | kCatalog,
                   [this, record = RecordVariant::fromMap<SessionSegment>(segment),
                    category = category.toStdString()] {
                     return record && core_.reclassifySegment(*record, category);
                   });
}

int AppCoreBridge::forgetRule(const QString& matchValue) {
  return runChange(kRules,
                   [this, value = matchValue.toStdString()] { return core_.forgetRule(value); });
}

// --- Settings pages ---

bool AppCoreBridge::hostedServiceConfigured() {
  const QByteArray override = qgetenv("TAVRO_PROXY_URL");
  // True when the environment variable is set to anything non-empty, or the built-in proxy root is
  // non-empty.
  return !override.isEmpty() || !std::string_view(ProviderResolver::kProxyRoot).empty();
}

// --- Pool operations ---

int AppCoreBridge::summarizeSession(qint64 fromMs, qint64 toMs) {
  // On the pool, with the stop token passed through, so shutdown can cut a long summary short.
  return runAsync(
      pool_,
      [this, fromMs, toMs](const std::stop_token& stop) {
        return RecordVariant::toMap(core_.synthesizeCached(fromMs, toMs, stop));
      },
      [this](int token, const QVariantMap& map) { Q_EMIT summaryReady(token, map); });
}

int AppCoreBridge::segmentEvidence(const QVariantMap& segment, qint64 endMs, const QString& model) {
  // Parsed here on the main thread. A segment that fails to parse yields an empty evidence map,
  // and the core is not asked.
  auto record = RecordVariant::fromMap<SessionSegment>(segment);
  return runAsync(
      pool_,
      [this, record, endMs, model = model.toStdString()](const std::stop_token&) {
        if (!record) return RecordVariant::toMap(SegmentEvidence{});
        return RecordVariant::toMap(core_.segmentEvidence(*record, endMs, model));
      },
      [this](int token, const QVariantMap& map) { Q_EMIT evidenceReady(token, map); });
}

int AppCoreBridge::generateRecap(qint64 fromMs, qint64 toMs) {
  return runAsync(
      pool_,
      [this, fromMs, toMs](std::stop_token stop) {
        const RecapResult result = core_.generateRecap(fromMs, toMs, std::move(stop));
        QVariantMap map = RecordVariant::toMap(result.recap);
        // A failure keeps the recap's fields and adds its message under "error", so the page gets
        // one map either way.
        if (result.error) map.insert(QStringLiteral("error"), qs(*result.error));
        return map;
      },
      [this](int token, const QVariantMap& map) { Q_EMIT recapReady(token, map); });
}

int AppCoreBridge::runAttribution(qint64 fromMs, qint64 toMs, const QString& intent) {
  std::optional<std::string> text;
  // An empty intent becomes no intent at all, not an empty string.
  if (!intent.isEmpty()) text = intent.toStdString();
  return runAsync(
      pool_,
      [this, fromMs, toMs, text](const std::stop_token& stop) {
        return core_.runAttributionSync(fromMs, toMs, text, stop);
      },
      [this](int token, const AttributionResult& result) {
        // The written count is narrowed to int for the signal, alongside the busy flag.
        Q_EMIT attributionDone(token, static_cast<int>(result.written), result.busy);
      });
}

int AppCoreBridge::overview(qint64 fromMs, qint64 toMs, const QVariant& project) {
  std::optional<std::string> repo;
  // A null or invalid project means no repository filter.
  if (!project.isNull() && project.isValid()) repo = project.toString().toStdString();
  return runAsync(
      pool_,
      [this, fromMs, toMs, repo](const std::stop_token&) {
        return RecordVariant::toMap(core_.overview(fromMs, toMs, repo));
      },
      [this](int token, const QVariantMap& map) { Q_EMIT overviewReady(token, map); });
}

int AppCoreBridge::pendingFrames(qint64 fromMs, qint64 toMs) {
  // A short read: on the data thread with the pages' other reads, not behind a summary.
  return runAsync(
      dataThread_,
      [this, fromMs, toMs](const std::stop_token&) { return core_.pendingFrames(fromMs, toMs); },
      [this](int token, int64_t count) { Q_EMIT pendingFramesReady(token, count); });
}

int AppCoreBridge::setProviderSettings(const QVariantMap& update) {
  // Parsed on the main thread. If parsing fails, the worker answers with the fixed failure message
  // below and the core is not called.
  auto record = RecordVariant::fromMap<ProviderSettingsUpdate>(update);
  // The record's JSON form never carries a key, so the typed key is taken from the map
  // itself, straight into the update for the keyring.
  const QVariant key = update.value(QStringLiteral("byokApiKey"));
  // The key is copied only when the map holds a non-null value, so an absent key leaves the
  // record's field as parsed.
  if (record && key.isValid() && !key.isNull()) record->byokApiKey = key.toString().toStdString();
  return runAsync(
      pool_,
      [this, record](const std::stop_token&) {
        // Provider settings are read back and published whatever the outcome. This path does not
        // go through runChange, so no change counter guards the provider part while it runs.
        ProviderSettingsResult result{false, "The settings could not be read."};
        if (record) result = core_.setProviderSettings(*record);
        // What holds now, for every view of the settings, before the page hears the answer.
        return std::make_pair(result, readData(kProvider));
      },
      [this](int token, const std::pair<ProviderSettingsResult, Data>& answer) {
        publishData(answer.second, kProvider);
        Q_EMIT providerSettingsSaved(token, answer.first.ok, qs(answer.first.message));
      });
}

}  // namespace tavro
