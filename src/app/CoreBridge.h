#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class QQmlEngine;
class QJSEngine;

namespace tavro {

// What QML sees of the application core: the singleton `Core`. Published state mirrors as
// read-only properties with change signals; records cross as maps and lists keyed by their
// field names. The app installs the real bridge, QML tests a fake one, before any engine
// first asks for `Core`. Asynchronous operations return a request token at once and answer
// with a signal carrying it; a view ignores answers to tokens that are not its latest.
class CoreBridge : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Core)
  QML_SINGLETON
  Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)
  Q_PROPERTY(qint64 recordingSinceMs READ recordingSinceMs NOTIFY recordingSinceMsChanged)
  Q_PROPERTY(QVariantMap permissions READ permissions NOTIFY permissionsChanged)
  Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
  Q_PROPERTY(QString appearance READ appearance NOTIFY appearanceChanged)
  Q_PROPERTY(bool diagnosticsConsent READ diagnosticsConsent NOTIFY diagnosticsConsentChanged)
  Q_PROPERTY(QVariant liveSummary READ liveSummary NOTIFY liveSummaryChanged)
  Q_PROPERTY(QVariant liveNarrative READ liveNarrative NOTIFY liveNarrativeChanged)
  Q_PROPERTY(
      QVariantList pendingSuggestions READ pendingSuggestions NOTIFY pendingSuggestionsChanged)
  Q_PROPERTY(bool storeTemporary READ storeTemporary NOTIFY storeTemporaryChanged)
  Q_PROPERTY(QString storeProblem READ storeProblem NOTIFY storeProblemChanged)
  Q_PROPERTY(bool consentNotSaved READ consentNotSaved NOTIFY consentNotSavedChanged)
  Q_PROPERTY(bool trayAvailable READ trayAvailable NOTIFY trayAvailableChanged)
  Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

 public:
  explicit CoreBridge(QObject* parent = nullptr) : QObject(parent) {}
  ~CoreBridge() override;

  // The instance QML gets as `Core`; owned by C++, never by an engine.
  static void setInstance(CoreBridge* bridge);
  static CoreBridge* instance();
  static CoreBridge* create(QQmlEngine* qml, QJSEngine* js);

  [[nodiscard]] virtual bool recording() const = 0;
  [[nodiscard]] virtual qint64 recordingSinceMs() const = 0;
  [[nodiscard]] virtual QVariantMap permissions() const = 0;
  [[nodiscard]] virtual bool offline() const = 0;
  [[nodiscard]] virtual QString appearance() const = 0;
  [[nodiscard]] virtual bool diagnosticsConsent() const = 0;
  [[nodiscard]] virtual QVariant liveSummary() const = 0;
  [[nodiscard]] virtual QVariant liveNarrative() const = 0;
  [[nodiscard]] virtual QVariantList pendingSuggestions() const = 0;
  [[nodiscard]] virtual bool storeTemporary() const = 0;
  [[nodiscard]] virtual QString storeProblem() const = 0;
  [[nodiscard]] virtual bool consentNotSaved() const = 0;
  [[nodiscard]] virtual bool trayAvailable() const = 0;
  [[nodiscard]] virtual bool canCheckForUpdates() const = 0;

  // Cheap operations on the main thread.
  Q_INVOKABLE virtual void startRecording() = 0;
  Q_INVOKABLE virtual void stopRecording() = 0;
  Q_INVOKABLE virtual void recomputeLiveNow() = 0;
  Q_INVOKABLE virtual void refreshPermissions() = 0;
  Q_INVOKABLE virtual void requestPermissions() = 0;
  Q_INVOKABLE virtual void relaunch() = 0;
  Q_INVOKABLE virtual void setOffline(bool offline) = 0;
  Q_INVOKABLE virtual void setAppearance(const QString& appearance) = 0;
  Q_INVOKABLE virtual void setDiagnosticsConsent(bool on) = 0;
  Q_INVOKABLE virtual void checkForUpdates() = 0;
  Q_INVOKABLE virtual void showMainWindow() = 0;
  Q_INVOKABLE virtual void openSettings() = 0;
  Q_INVOKABLE virtual void quit() = 0;
  Q_INVOKABLE virtual qint64 capturesCountSince(qint64 sinceMs) = 0;
  Q_INVOKABLE virtual QVariantList listCategories() = 0;
  Q_INVOKABLE virtual QVariantList listClients() = 0;
  Q_INVOKABLE virtual QVariantList listProjects() = 0;
  Q_INVOKABLE virtual QVariantList networkLog() = 0;
  Q_INVOKABLE virtual QVariantList editableRules() = 0;
  // Key: the project id as text; value: {ms, billableMs}.
  Q_INVOKABLE virtual QVariantMap projectTotals() = 0;
  Q_INVOKABLE virtual QVariantMap providerSettings() = 0;
  Q_INVOKABLE virtual QString profileRole() = 0;
  Q_INVOKABLE virtual QString profileSummary() = 0;
  Q_INVOKABLE virtual bool setProfileRole(const QString& text) = 0;
  Q_INVOKABLE virtual bool setProfileSummary(const QString& text) = 0;
  Q_INVOKABLE virtual qint64 createClient(const QVariantMap& client) = 0;
  Q_INVOKABLE virtual bool updateClient(const QVariantMap& client) = 0;
  Q_INVOKABLE virtual bool archiveClient(qint64 id) = 0;
  Q_INVOKABLE virtual qint64 createProject(const QVariantMap& project) = 0;
  Q_INVOKABLE virtual bool updateProject(const QVariantMap& project) = 0;
  Q_INVOKABLE virtual bool archiveProject(qint64 id) = 0;
  Q_INVOKABLE virtual bool reclassifySegment(const QVariantMap& segment,
                                             const QString& category) = 0;
  Q_INVOKABLE virtual void answerSuggestion(const QVariantMap& suggestion, const QString& category,
                                            bool billable) = 0;
  Q_INVOKABLE virtual void dismissSuggestion(const QVariantMap& suggestion) = 0;
  Q_INVOKABLE virtual void refreshSuggestions() = 0;
  Q_INVOKABLE virtual void forgetRule(const QString& matchValue) = 0;
  Q_INVOKABLE virtual QVariant liveNarrativeFor(qint64 spanFromMs) = 0;

  // Settings pages.
  // Whether this build (or TAVRO_PROXY_URL) names a hosted model proxy.
  Q_INVOKABLE virtual bool hostedServiceConfigured() = 0;

  // Work on a pool thread; each returns its request token.
  Q_INVOKABLE virtual int summarizeSession(qint64 fromMs, qint64 toMs) = 0;
  Q_INVOKABLE virtual int segmentEvidence(const QVariantMap& segment, qint64 endMs,
                                          const QString& model) = 0;
  Q_INVOKABLE virtual int generateRecap(qint64 fromMs, qint64 toMs) = 0;
  Q_INVOKABLE virtual int runAttribution(qint64 fromMs, qint64 toMs, const QString& intent) = 0;
  // `project`: null, or a repository name as text.
  Q_INVOKABLE virtual int overview(qint64 fromMs, qint64 toMs, const QVariant& project) = 0;
  Q_INVOKABLE virtual int setProviderSettings(const QVariantMap& update) = 0;

 Q_SIGNALS:
  void recordingChanged();
  void recordingSinceMsChanged();
  void permissionsChanged();
  void offlineChanged();
  void appearanceChanged();
  void diagnosticsConsentChanged();
  void liveSummaryChanged();
  void liveNarrativeChanged();
  void pendingSuggestionsChanged();
  void storeTemporaryChanged();
  void storeProblemChanged();
  void consentNotSavedChanged();
  void trayAvailableChanged();
  void canCheckForUpdatesChanged();

  void summaryReady(int token, const QVariantMap& summary);
  void evidenceReady(int token, const QVariantMap& evidence);
  // {done: [..], next?, error?}
  void recapReady(int token, const QVariantMap& recap);
  void attributionDone(int token, int written, bool busy);
  void overviewReady(int token, const QVariantMap& overview);
  void providerSettingsSaved(int token, bool ok, const QString& message);
};

}  // namespace tavro
