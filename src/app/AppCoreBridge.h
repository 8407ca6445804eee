#pragma once

#include <QThreadPool>
#include <stop_token>

#include "app/CoreBridge.h"
#include "core/Updater.h"

namespace tavro {

class AppCore;
enum class StateField;

// The real `Core`: mirrors AppCore's published state (through its listener, on the main
// thread) and forwards calls. Work that may block runs on a pool of its own, never on the
// GUI thread or a loop thread; at destruction that work is asked to stop and waited for,
// so the core outlives every call into it.
class AppCoreBridge : public CoreBridge {
  Q_OBJECT
 public:
  explicit AppCoreBridge(AppCore& core, QObject* parent = nullptr);
  ~AppCoreBridge() override;

  void setTrayAvailable(bool available);

  bool recording() const override;
  qint64 recordingSinceMs() const override;
  QVariantMap permissions() const override;
  bool offline() const override;
  QString appearance() const override;
  bool diagnosticsConsent() const override;
  QVariant liveSummary() const override;
  QVariant liveNarrative() const override;
  QVariantList pendingSuggestions() const override;
  bool storeTemporary() const override;
  QString storeProblem() const override;
  bool consentNotSaved() const override;
  bool trayAvailable() const override { return trayAvailable_; }
  bool canCheckForUpdates() const override { return updater_.canCheckForUpdates(); }

  void startRecording() override;
  void stopRecording() override;
  void recomputeLiveNow() override;
  void refreshPermissions() override;
  void requestPermissions() override;
  void relaunch() override;
  void setOffline(bool offline) override;
  void setAppearance(const QString& appearance) override;
  void setDiagnosticsConsent(bool on) override;
  void checkForUpdates() override;
  void showMainWindow() override;
  void openSettings() override;
  void quit() override;
  qint64 capturesCountSince(qint64 sinceMs) override;
  QVariantList listCategories() override;
  QVariantList listClients() override;
  QVariantList listProjects() override;
  QVariantList networkLog() override;
  QVariantList editableRules() override;
  QVariantMap projectTotals() override;
  QVariantMap providerSettings() override;
  QString profileRole() override;
  QString profileSummary() override;
  bool setProfileRole(const QString& text) override;
  bool setProfileSummary(const QString& text) override;
  qint64 createClient(const QVariantMap& client) override;
  bool updateClient(const QVariantMap& client) override;
  bool archiveClient(qint64 id) override;
  qint64 createProject(const QVariantMap& project) override;
  bool updateProject(const QVariantMap& project) override;
  bool archiveProject(qint64 id) override;
  bool reclassifySegment(const QVariantMap& segment, const QString& category) override;
  void answerSuggestion(const QVariantMap& suggestion, const QString& category,
                        bool billable) override;
  void dismissSuggestion(const QVariantMap& suggestion) override;
  void refreshSuggestions() override;
  void forgetRule(const QString& matchValue) override;
  QVariant liveNarrativeFor(qint64 spanFromMs) override;

  bool hostedServiceConfigured() override;

  int summarizeSession(qint64 fromMs, qint64 toMs) override;
  int segmentEvidence(const QVariantMap& segment, qint64 endMs, const QString& model) override;
  int generateRecap(qint64 fromMs, qint64 toMs) override;
  int runAttribution(qint64 fromMs, qint64 toMs, const QString& intent) override;
  int overview(qint64 fromMs, qint64 toMs, const QVariant& project) override;
  int setProviderSettings(const QVariantMap& update) override;

  // Waits until every request started so far has answered (tests).
  void waitForRequests();
  // Asks running requests to stop, drops queued ones and waits for the rest; no request
  // touches the core afterwards. The destructor does the same.
  void finishRequests();

 Q_SIGNALS:
  // For the application shell, which owns the windows.
  void showMainWindowRequested();
  void openSettingsRequested();

 private:
  void onStateChanged(StateField field);
  // Runs work(stop) on the pool and hands its result to deliver(token, result) on the
  // main thread; returns the token.
  template <typename Work, typename Deliver>
  int runAsync(Work work, Deliver deliver);

  AppCore& core_;
  Updater updater_;
  QThreadPool pool_;
  std::stop_source stop_;
  int nextToken_ = 0;
  bool trayAvailable_ = false;
};

}  // namespace tavro
