#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "app/CoreBridge.h"

namespace tavro {

// The `Core` of QML tests. A test sets published state (`Core.setState("recording", true)`
// emits `recordingChanged`) and what operations answer (`Core.setResult("listCategories",
// [...])`), and reads back the calls made (`Core.calls()` names them in order,
// `Core.callArgs("reclassifySegment")` gives each call's arguments). Slow work answers on
// the next turn of the event loop with the result set for it, or, when none is set, waits
// until the test answers its token (`Core.answer(Core.lastToken("summarizeSession"), {...})`).
class FakeCoreBridge : public CoreBridge {
  Q_OBJECT
  // What `refreshPermissions` reads, as the system would report it: {accessibility,
  // screenRecording}; unset or null is a read that fails, which keeps the last value.
  Q_PROPERTY(QVariant systemPermissions MEMBER systemPermissions_)
  // A listener that counts the connections offered to it (`port`, `connections`), for tests
  // that show a view never fetches what data names.
  Q_PROPERTY(QObject* probe MEMBER probe_ CONSTANT)

 public:
  explicit FakeCoreBridge(QObject* parent = nullptr);
  void setProbe(QObject* probe) { probe_ = probe; }

  // Back to a fresh launch's state: nothing recorded, no calls, no replies.
  Q_INVOKABLE void reset();
  // Sets a published value and announces it.
  Q_INVOKABLE void setState(const QString& name, const QVariant& value);
  // What an operation answers from now on.
  Q_INVOKABLE void setResult(const QString& operation, const QVariant& value);
  // The names of the calls made, oldest first; the arguments of each call of one of them.
  Q_INVOKABLE [[nodiscard]] QStringList calls() const { return calls_; }
  Q_INVOKABLE [[nodiscard]] QVariantList callArgs(const QString& name) const;
  Q_INVOKABLE [[nodiscard]] int callCount(const QString& name) const;
  // The token of the latest request of an asynchronous operation; -1 when none.
  Q_INVOKABLE [[nodiscard]] int lastToken(const QString& operation) const;
  // Answers a request with `result`, through the operation's signal.
  Q_INVOKABLE void answer(int token, const QVariant& result);

  [[nodiscard]] bool recording() const override { return state_.value("recording").toBool(); }
  [[nodiscard]] qint64 recordingSinceMs() const override {
    return state_.value("recordingSinceMs").toLongLong();
  }
  [[nodiscard]] QVariantMap permissions() const override {
    return state_.value("permissions").toMap();
  }
  [[nodiscard]] bool offline() const override { return state_.value("offline").toBool(); }
  [[nodiscard]] QString appearance() const override {
    return state_.value("appearance").toString();
  }
  [[nodiscard]] bool diagnosticsConsent() const override {
    return state_.value("diagnosticsConsent").toBool();
  }
  [[nodiscard]] QVariant liveSummary() const override { return state_.value("liveSummary"); }
  [[nodiscard]] QVariant liveNarrative() const override { return state_.value("liveNarrative"); }
  [[nodiscard]] QVariantList pendingSuggestions() const override {
    return state_.value("pendingSuggestions").toList();
  }
  [[nodiscard]] bool storeTemporary() const override {
    return state_.value("storeTemporary").toBool();
  }
  [[nodiscard]] QString storeProblem() const override {
    return state_.value("storeProblem").toString();
  }
  [[nodiscard]] bool consentNotSaved() const override {
    return state_.value("consentNotSaved").toBool();
  }
  [[nodiscard]] bool trayAvailable() const override {
    return state_.value("trayAvailable").toBool();
  }
  [[nodiscard]] bool canCheckForUpdates() const override {
    return state_.value("canCheckForUpdates").toBool();
  }

  void startRecording() override;
  void stopRecording() override;
  void recomputeLiveNow() override { log("recomputeLiveNow"); }
  void refreshPermissions() override;
  void requestPermissions() override { log("requestPermissions"); }
  void relaunch() override { log("relaunch"); }
  void setOffline(bool on) override;
  void setAppearance(const QString& preference) override;
  void setDiagnosticsConsent(bool on) override;
  void checkForUpdates() override { log("checkForUpdates"); }
  void showMainWindow() override { log("showMainWindow"); }
  void openSettings() override { log("openSettings"); }
  void quit() override { log("quit"); }

  qint64 capturesCountSince(qint64 ms) override;
  QVariantList listCategories() override;
  QVariantList listClients() override { return data("listClients").toList(); }
  QVariantList listProjects() override { return data("listProjects").toList(); }
  QVariantList networkLog() override { return data("networkLog").toList(); }
  QVariantList editableRules() override { return data("editableRules").toList(); }
  QVariantMap projectTotals() override { return data("projectTotals").toMap(); }
  QVariantMap providerSettings() override { return data("providerSettings").toMap(); }
  QString profileRole() override { return data("profileRole").toString(); }
  QString profileSummary() override { return data("profileSummary").toString(); }
  bool setProfileRole(const QString& role) override;
  bool setProfileSummary(const QString& summary) override;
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
  void refreshSuggestions() override { log("refreshSuggestions"); }
  void forgetRule(const QString& matchValue) override { log("forgetRule", {matchValue}); }
  QVariant liveNarrativeFor(qint64 spanFromMs) override;

  bool hostedServiceConfigured() override { return data("hostedServiceConfigured").toBool(); }

  int summarizeSession(qint64 fromMs, qint64 toMs) override;
  int segmentEvidence(const QVariantMap& segment, qint64 endMs, const QString& model) override;
  int generateRecap(qint64 fromMs, qint64 toMs) override;
  int runAttribution(qint64 fromMs, qint64 toMs, const QString& intent) override;
  int overview(qint64 fromMs, qint64 toMs, const QVariant& project) override;
  int setProviderSettings(const QVariantMap& update) override;

 private:
  void log(const QString& name, const QVariantList& args = {});
  [[nodiscard]] QVariant data(const QString& operation) const { return results_.value(operation); }
  int request(const QString& operation, const QVariantList& args);
  void removeSuggestion(const QVariantMap& suggestion);

  QVariantMap state_;
  QVariantMap results_;
  QStringList calls_;
  QHash<QString, QVariantList> callArgs_;
  QHash<QString, int> lastTokens_;
  QHash<int, QString> operations_;
  QVariant systemPermissions_;
  QObject* probe_ = nullptr;
  int nextToken_ = 1;
};

}  // namespace tavro
