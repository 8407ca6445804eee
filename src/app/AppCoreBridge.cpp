#include "app/AppCoreBridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <utility>

#include "app/RecordVariant.h"
#include "core/AppCore.h"
#include "synthesis/ProviderResolver.h"

namespace tavro {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The variable that tells a relaunched instance to wait for the one that started it.
constexpr const char* kRelaunchMarker = "TAVRO_RELAUNCHED";

}  // namespace

AppCoreBridge::AppCoreBridge(AppCore& core, QObject* parent) : CoreBridge(parent), core_(core) {
  // Enough for a summary, an evidence card and a settings save at the same time; a view
  // that asks again while one runs waits its turn instead of starting another thread.
  pool_.setMaxThreadCount(3);
  core_.setListener([this](StateField field) { onStateChanged(field); });
}

AppCoreBridge::~AppCoreBridge() {
  core_.setListener(nullptr);
  finishRequests();
}

void AppCoreBridge::finishRequests() {
  stop_.request_stop();
  pool_.clear();
  pool_.waitForDone();
}

void AppCoreBridge::waitForRequests() { pool_.waitForDone(); }

void AppCoreBridge::setTrayAvailable(bool available) {
  if (trayAvailable_ == available) return;
  trayAvailable_ = available;
  Q_EMIT trayAvailableChanged();
}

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
  }
}

template <typename Work, typename Deliver>
int AppCoreBridge::runAsync(Work work, Deliver deliver) {
  const int token = ++nextToken_;
  pool_.start([this, token, work = std::move(work), deliver = std::move(deliver),
               stop = stop_.get_token()]() mutable {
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
  return qs(std::string(rawValue(core_.state().appearance)));
}

bool AppCoreBridge::diagnosticsConsent() const { return core_.state().diagnosticsConsent; }

QVariant AppCoreBridge::liveSummary() const {
  const auto& summary = core_.state().liveSummary;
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

// --- Main-thread operations ---

void AppCoreBridge::startRecording() { core_.startRecording(); }

void AppCoreBridge::stopRecording() { core_.stopRecording(); }

void AppCoreBridge::recomputeLiveNow() { core_.recomputeLiveNow(); }

void AppCoreBridge::refreshPermissions() { core_.refreshPermissions(); }

void AppCoreBridge::requestPermissions() { core_.requestPermissions(); }

void AppCoreBridge::relaunch() {
  // Our own executable, started directly (no shell), told to wait for this instance's lock.
  QProcess process;
  process.setProgram(QCoreApplication::applicationFilePath());
  process.setArguments(QCoreApplication::arguments().mid(1));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kRelaunchMarker), QStringLiteral("1"));
  process.setProcessEnvironment(env);
  if (process.startDetached()) QCoreApplication::quit();
}

void AppCoreBridge::setOffline(bool offline) { core_.setOffline(offline); }

void AppCoreBridge::setAppearance(const QString& appearance) {
  if (auto value = appearancePreferenceFromRawValue(appearance.toStdString())) {
    core_.setAppearance(*value);
  }
}

void AppCoreBridge::setDiagnosticsConsent(bool on) { core_.setDiagnosticsConsent(on); }

void AppCoreBridge::checkForUpdates() { updater_.checkForUpdates(); }

void AppCoreBridge::showMainWindow() { Q_EMIT showMainWindowRequested(); }

void AppCoreBridge::openSettings() { Q_EMIT openSettingsRequested(); }

void AppCoreBridge::quit() { QCoreApplication::quit(); }

qint64 AppCoreBridge::capturesCountSince(qint64 sinceMs) {
  return core_.capturesCountSince(sinceMs);
}

QVariantList AppCoreBridge::listCategories() {
  return RecordVariant::toList(core_.listCategories());
}

QVariantList AppCoreBridge::listClients() { return RecordVariant::toList(core_.listClients()); }

QVariantList AppCoreBridge::listProjects() { return RecordVariant::toList(core_.listProjects()); }

QVariantList AppCoreBridge::networkLog() { return RecordVariant::toList(core_.networkLog()); }

QVariantList AppCoreBridge::editableRules() { return RecordVariant::toList(core_.editableRules()); }

QVariantMap AppCoreBridge::projectTotals() {
  QVariantMap out;
  for (const auto& total : core_.projectTotals()) {
    out.insert(QString::number(total.projectId),
               QVariantMap{{QStringLiteral("ms"), static_cast<qint64>(total.ms)},
                           {QStringLiteral("billableMs"), static_cast<qint64>(total.billableMs)}});
  }
  return out;
}

QVariantMap AppCoreBridge::providerSettings() {
  return RecordVariant::toMap(core_.providerSettings());
}

QString AppCoreBridge::profileRole() { return qs(core_.profileRole()); }

QString AppCoreBridge::profileSummary() { return qs(core_.profileSummary()); }

bool AppCoreBridge::setProfileRole(const QString& text) {
  return core_.setProfileRole(text.toStdString());
}

bool AppCoreBridge::setProfileSummary(const QString& text) {
  return core_.setProfileSummary(text.toStdString());
}

qint64 AppCoreBridge::createClient(const QVariantMap& client) {
  auto record = RecordVariant::fromMap<Client>(client);
  return record ? core_.createClient(*record) : 0;
}

bool AppCoreBridge::updateClient(const QVariantMap& client) {
  auto record = RecordVariant::fromMap<Client>(client);
  return record && core_.updateClient(*record);
}

bool AppCoreBridge::archiveClient(qint64 id) { return core_.archiveClient(id); }

qint64 AppCoreBridge::createProject(const QVariantMap& project) {
  auto record = RecordVariant::fromMap<Project>(project);
  return record ? core_.createProject(*record) : 0;
}

bool AppCoreBridge::updateProject(const QVariantMap& project) {
  auto record = RecordVariant::fromMap<Project>(project);
  return record && core_.updateProject(*record);
}

bool AppCoreBridge::archiveProject(qint64 id) { return core_.archiveProject(id); }

bool AppCoreBridge::reclassifySegment(const QVariantMap& segment, const QString& category) {
  auto record = RecordVariant::fromMap<SessionSegment>(segment);
  return record && core_.reclassifySegment(*record, category.toStdString());
}

void AppCoreBridge::answerSuggestion(const QVariantMap& suggestion, const QString& category,
                                     bool billable) {
  if (auto s = RecordVariant::suggestionFromMap(suggestion)) {
    core_.answerSuggestion(*s, category.toStdString(), billable);
  }
}

void AppCoreBridge::dismissSuggestion(const QVariantMap& suggestion) {
  if (auto s = RecordVariant::suggestionFromMap(suggestion)) core_.dismissSuggestion(*s);
}

void AppCoreBridge::refreshSuggestions() { core_.refreshSuggestions(); }

void AppCoreBridge::forgetRule(const QString& matchValue) {
  core_.forgetRule(matchValue.toStdString());
}

QVariant AppCoreBridge::liveNarrativeFor(qint64 spanFromMs) {
  auto narrative = core_.liveNarrativeFor(spanFromMs);
  return narrative ? QVariant(RecordVariant::toMap(*narrative)) : QVariant();
}

// --- Settings pages ---

bool AppCoreBridge::hostedServiceConfigured() {
  const QByteArray override = qgetenv("TAVRO_PROXY_URL");
  return !override.isEmpty() || !std::string_view(ProviderResolver::kProxyRoot).empty();
}

// --- Pool operations ---

int AppCoreBridge::summarizeSession(qint64 fromMs, qint64 toMs) {
  return runAsync(
      [this, fromMs, toMs](const std::stop_token& stop) {
        return RecordVariant::toMap(core_.synthesizeCached(fromMs, toMs, stop));
      },
      [this](int token, const QVariantMap& map) { Q_EMIT summaryReady(token, map); });
}

int AppCoreBridge::segmentEvidence(const QVariantMap& segment, qint64 endMs, const QString& model) {
  auto record = RecordVariant::fromMap<SessionSegment>(segment);
  return runAsync(
      [this, record, endMs, model = model.toStdString()](const std::stop_token&) {
        if (!record) return RecordVariant::toMap(SegmentEvidence{});
        return RecordVariant::toMap(core_.segmentEvidence(*record, endMs, model));
      },
      [this](int token, const QVariantMap& map) { Q_EMIT evidenceReady(token, map); });
}

int AppCoreBridge::generateRecap(qint64 fromMs, qint64 toMs) {
  return runAsync(
      [this, fromMs, toMs](std::stop_token stop) {
        const RecapResult result = core_.generateRecap(fromMs, toMs, std::move(stop));
        QVariantMap map = RecordVariant::toMap(result.recap);
        if (result.error) map.insert(QStringLiteral("error"), qs(*result.error));
        return map;
      },
      [this](int token, const QVariantMap& map) { Q_EMIT recapReady(token, map); });
}

int AppCoreBridge::runAttribution(qint64 fromMs, qint64 toMs, const QString& intent) {
  std::optional<std::string> text;
  if (!intent.isEmpty()) text = intent.toStdString();
  return runAsync(
      [this, fromMs, toMs, text](const std::stop_token& stop) {
        return core_.runAttributionSync(fromMs, toMs, text, stop);
      },
      [this](int token, const AttributionResult& result) {
        Q_EMIT attributionDone(token, static_cast<int>(result.written), result.busy);
      });
}

int AppCoreBridge::overview(qint64 fromMs, qint64 toMs, const QVariant& project) {
  std::optional<std::string> repo;
  if (!project.isNull() && project.isValid()) repo = project.toString().toStdString();
  return runAsync(
      [this, fromMs, toMs, repo](const std::stop_token&) {
        return RecordVariant::toMap(core_.overview(fromMs, toMs, repo));
      },
      [this](int token, const QVariantMap& map) { Q_EMIT overviewReady(token, map); });
}

int AppCoreBridge::setProviderSettings(const QVariantMap& update) {
  auto record = RecordVariant::fromMap<ProviderSettingsUpdate>(update);
  // The record's JSON form never carries a key, so the typed key is taken from the map
  // itself, straight into the update for the keyring.
  const QVariant key = update.value(QStringLiteral("byokApiKey"));
  if (record && key.isValid() && !key.isNull()) record->byokApiKey = key.toString().toStdString();
  return runAsync(
      [this, record](const std::stop_token&) {
        if (!record) return ProviderSettingsResult{false, "The settings could not be read."};
        return core_.setProviderSettings(*record);
      },
      [this](int token, const ProviderSettingsResult& result) {
        Q_EMIT providerSettingsSaved(token, result.ok, qs(result.message));
      });
}

}  // namespace tavro
