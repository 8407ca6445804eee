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
//
// Nothing here waits on the database: what the pages list of it (categories, clients and
// projects, rules, the profile, the provider settings) is published like the core's state,
// read again off the GUI thread after every change made through here and whenever a view
// asks with reloadData(); changes run off the GUI thread, in the order they were asked
// for, and answer with changeDone.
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
  // Unarchived categories (by ordering, then name), clients and projects (by name); the
  // hours attributed per project, keyed by its id as text: {ms, billableMs}.
  Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
  Q_PROPERTY(QVariantList clients READ clients NOTIFY clientsChanged)
  Q_PROPERTY(QVariantList projects READ projects NOTIFY projectsChanged)
  Q_PROPERTY(QVariantMap projectTotals READ projectTotals NOTIFY projectTotalsChanged)
  // The correction rules the user may remove.
  Q_PROPERTY(QVariantList editableRules READ editableRules NOTIFY editableRulesChanged)
  Q_PROPERTY(QString profileRole READ profileRole NOTIFY profileRoleChanged)
  Q_PROPERTY(QString profileSummary READ profileSummary NOTIFY profileSummaryChanged)
  // {mode, byokBaseUrl?, hasKey}: what is stored, never the key.
  Q_PROPERTY(QVariantMap providerSettings READ providerSettings NOTIFY providerSettingsChanged)
  // Window observations of the current (or last) recording that reached the database.
  Q_PROPERTY(int captureCount READ captureCount NOTIFY captureCountChanged)
  // While writes fail, what the user is told ("Tavro can't save: the disk is full").
  Q_PROPERTY(QString saveProblem READ saveProblem NOTIFY saveProblemChanged)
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
  [[nodiscard]] virtual QVariantList categories() const = 0;
  [[nodiscard]] virtual QVariantList clients() const = 0;
  [[nodiscard]] virtual QVariantList projects() const = 0;
  [[nodiscard]] virtual QVariantMap projectTotals() const = 0;
  [[nodiscard]] virtual QVariantList editableRules() const = 0;
  [[nodiscard]] virtual QString profileRole() const = 0;
  [[nodiscard]] virtual QString profileSummary() const = 0;
  [[nodiscard]] virtual QVariantMap providerSettings() const = 0;
  [[nodiscard]] virtual int captureCount() const = 0;
  [[nodiscard]] virtual QString saveProblem() const = 0;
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
  // The tray panel, opened from the main window's menu (the keyboard's way to it).
  Q_INVOKABLE virtual void showTrayPanel() = 0;
  Q_INVOKABLE virtual void quit() = 0;
  Q_INVOKABLE virtual QVariantList networkLog() = 0;
  Q_INVOKABLE virtual QVariant liveNarrativeFor(qint64 spanFromMs) = 0;

  // Reads the published database lists, the profile and the provider settings again.
  Q_INVOKABLE virtual void reloadData() = 0;
  // Reads the pending questions again; they arrive as pendingSuggestions.
  Q_INVOKABLE virtual void refreshSuggestions() = 0;
  // Each answers through pendingSuggestions.
  Q_INVOKABLE virtual void answerSuggestion(const QVariantMap& suggestion, const QString& category,
                                            bool billable) = 0;
  Q_INVOKABLE virtual void dismissSuggestion(const QVariantMap& suggestion) = 0;

  // Changes; each returns its token and answers with changeDone (ok: the store took it).
  Q_INVOKABLE virtual int setProfileRole(const QString& text) = 0;
  Q_INVOKABLE virtual int setProfileSummary(const QString& text) = 0;
  Q_INVOKABLE virtual int createClient(const QVariantMap& client) = 0;
  Q_INVOKABLE virtual int updateClient(const QVariantMap& client) = 0;
  Q_INVOKABLE virtual int archiveClient(qint64 id) = 0;
  Q_INVOKABLE virtual int createProject(const QVariantMap& project) = 0;
  Q_INVOKABLE virtual int updateProject(const QVariantMap& project) = 0;
  Q_INVOKABLE virtual int archiveProject(qint64 id) = 0;
  Q_INVOKABLE virtual int reclassifySegment(const QVariantMap& segment,
                                            const QString& category) = 0;
  Q_INVOKABLE virtual int forgetRule(const QString& matchValue) = 0;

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
  // How many frames of [fromMs, toMs) still wait for their text, as the store has it now.
  Q_INVOKABLE virtual int pendingFrames(qint64 fromMs, qint64 toMs) = 0;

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
  void categoriesChanged();
  void clientsChanged();
  void projectsChanged();
  void projectTotalsChanged();
  void editableRulesChanged();
  void profileRoleChanged();
  void profileSummaryChanged();
  void providerSettingsChanged();
  void captureCountChanged();
  void saveProblemChanged();
  void trayAvailableChanged();
  void canCheckForUpdatesChanged();

  void summaryReady(int token, const QVariantMap& summary);
  void evidenceReady(int token, const QVariantMap& evidence);
  // {done: [..], next?, error?}
  void recapReady(int token, const QVariantMap& recap);
  void attributionDone(int token, int written, bool busy);
  void overviewReady(int token, const QVariantMap& overview);
  void providerSettingsSaved(int token, bool ok, const QString& message);
  void changeDone(int token, bool ok);
  void pendingFramesReady(int token, qint64 count);
};

}  // namespace tavro
