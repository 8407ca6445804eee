#pragma once

#include <QThreadPool>
#include <array>
#include <stop_token>

#include "app/CoreBridge.h"
#include "core/Updater.h"

namespace tavro {

class AppCore;
enum class StateField;

// The real `Core`: mirrors AppCore's published state (through its listener, on the main
// thread) and forwards calls. Nothing that reaches the database or the keyring runs on the
// GUI thread: slow work (summaries, evidence, recaps, attribution, the provider settings)
// runs on a pool of its own, the pages' reads and changes on one thread of their own, one
// after another in the order asked for. At destruction that work is asked to stop and
// waited for, so the core outlives every call into it.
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
  QVariantList categories() const override { return data_.categories; }
  QVariantList clients() const override { return data_.clients; }
  QVariantList projects() const override { return data_.projects; }
  QVariantMap projectTotals() const override { return data_.projectTotals; }
  QVariantList editableRules() const override { return data_.editableRules; }
  QString profileRole() const override { return data_.profileRole; }
  QString profileSummary() const override { return data_.profileSummary; }
  QVariantMap providerSettings() const override { return data_.providerSettings; }
  int captureCount() const override;
  QString saveProblem() const override;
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
  void showTrayPanel() override;
  void quit() override;
  QVariantList networkLog() override;
  QVariant liveNarrativeFor(qint64 spanFromMs) override;

  void reloadData() override;
  void refreshSuggestions() override;
  void answerSuggestion(const QVariantMap& suggestion, const QString& category,
                        bool billable) override;
  void dismissSuggestion(const QVariantMap& suggestion) override;
  int setProfileRole(const QString& text) override;
  int setProfileSummary(const QString& text) override;
  int createClient(const QVariantMap& client) override;
  int updateClient(const QVariantMap& client) override;
  int archiveClient(qint64 id) override;
  int createProject(const QVariantMap& project) override;
  int updateProject(const QVariantMap& project) override;
  int archiveProject(qint64 id) override;
  int reclassifySegment(const QVariantMap& segment, const QString& category) override;
  int forgetRule(const QString& matchValue) override;

  bool hostedServiceConfigured() override;

  int summarizeSession(qint64 fromMs, qint64 toMs) override;
  int segmentEvidence(const QVariantMap& segment, qint64 endMs, const QString& model) override;
  int generateRecap(qint64 fromMs, qint64 toMs) override;
  int runAttribution(qint64 fromMs, qint64 toMs, const QString& intent) override;
  int overview(qint64 fromMs, qint64 toMs, const QVariant& project) override;
  int setProviderSettings(const QVariantMap& update) override;
  int pendingFrames(qint64 fromMs, qint64 toMs) override;

  // Waits until every request started so far has answered and its answer was handed to the
  // main thread's queue (tests).
  void waitForRequests();
  // Asks running requests to stop, drops queued ones and waits for the rest; no request
  // touches the core afterwards. The destructor does the same.
  void finishRequests();

 Q_SIGNALS:
  // For the application shell, which owns the windows.
  void showMainWindowRequested();
  void openSettingsRequested();
  void showTrayPanelRequested();

 private:
  // What the pages list of the database, as published; read together off the GUI thread.
  struct Data {
    QVariantList categories;
    QVariantList clients;
    QVariantList projects;
    QVariantMap projectTotals;
    QVariantList editableRules;
    QString profileRole;
    QString profileSummary;
    QVariantMap providerSettings;
    // Every read went through; otherwise the lists above are partly empty for want of the
    // database, not of data.
    bool whole = true;
  };
  // Parts of Data, read and published together.
  enum DataPart : unsigned {
    kCatalog = 1,  // categories, clients, projects, project totals
    kRules = 2,
    kProfile = 4,
    kProvider = 8,
    kAllData = 15,
  };
  static constexpr int kDataParts = 4;

  void onStateChanged(StateField field);
  // Runs work(stop) on `pool` and hands its result to deliver(token, result) on the main
  // thread; returns the token.
  template <typename Work, typename Deliver>
  int runAsync(QThreadPool& pool, Work work, Deliver deliver);
  // Runs change() on the data thread, reads `parts` again after it and publishes them; the
  // answer is changeDone(token, change's result).
  template <typename Change>
  int runChange(unsigned parts, Change change);
  // Data thread.
  Data readData(unsigned parts);
  // Main thread: takes the parts read, except those a change still on its way will read
  // again (an older read would undo, for a moment, what the change did). A read that was
  // not whole is not taken but asked for again a little later.
  void publishData(const Data& read, unsigned parts);
  // Reads `parts` on the data thread and publishes them.
  void reload(unsigned parts);

  AppCore& core_;
  Updater updater_;
  QThreadPool pool_;
  QThreadPool dataThread_;
  std::stop_source stop_;
  int nextToken_ = 0;
  bool trayAvailable_ = false;
  Data data_;
  // Changes asked for and not yet answered, per part they change.
  std::array<int, kDataParts> changing_{};
  // Parts whose last read failed, to be read again once the retry's time comes.
  unsigned unread_ = 0;
};

}  // namespace tavro
