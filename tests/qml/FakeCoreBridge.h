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
// emits `recordingChanged`; the database lists too: `Core.setState("categories", [...])`)
// and what operations answer (`Core.setResult("reclassifySegment", false)`), and reads back
// the calls made (`Core.calls()` names them in order, `Core.callArgs("reclassifySegment")`
// gives each call's arguments). Requests and changes answer on the next turn of the event
// loop with the result set for them (changes default to success), or, when none is set,
// wait until the test answers the token (`Core.answer(Core.lastToken("summarizeSession"),
// {...})`).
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
  [[nodiscard]] QVariantList categories() const override {
    return state_.value("categories").toList();
  }
  [[nodiscard]] QVariantList clients() const override { return state_.value("clients").toList(); }
  [[nodiscard]] QVariantList projects() const override { return state_.value("projects").toList(); }
  [[nodiscard]] QVariantMap projectTotals() const override {
    return state_.value("projectTotals").toMap();
  }
  [[nodiscard]] QVariantList editableRules() const override {
    return state_.value("editableRules").toList();
  }
  [[nodiscard]] QString profileRole() const override {
    return state_.value("profileRole").toString();
  }
  [[nodiscard]] QString profileSummary() const override {
    return state_.value("profileSummary").toString();
  }
  [[nodiscard]] QVariantMap providerSettings() const override {
    return state_.value("providerSettings").toMap();
  }
  [[nodiscard]] int captureCount() const override { return state_.value("captureCount").toInt(); }
  [[nodiscard]] QString saveProblem() const override {
    return state_.value("saveProblem").toString();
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
  void showTrayPanel() override { log("showTrayPanel"); }
  void quit() override { log("quit"); }

  QVariantList networkLog() override { return data("networkLog").toList(); }
  QVariant liveNarrativeFor(qint64 spanFromMs) override;

  void reloadData() override { log("reloadData"); }
  void refreshSuggestions() override { log("refreshSuggestions"); }
  void answerSuggestion(const QVariantMap& suggestion, const QString& category,
                        bool billable) override;
  void dismissSuggestion(const QVariantMap& suggestion) override;
  // The profile's fields show what was typed at once, as the real bridge does.
  int setProfileRole(const QString& role) override;
  int setProfileSummary(const QString& summary) override;
  int createClient(const QVariantMap& client) override { return request("createClient", {client}); }
  int updateClient(const QVariantMap& client) override { return request("updateClient", {client}); }
  int archiveClient(qint64 id) override { return request("archiveClient", {id}); }
  int createProject(const QVariantMap& project) override {
    return request("createProject", {project});
  }
  int updateProject(const QVariantMap& project) override {
    return request("updateProject", {project});
  }
  int archiveProject(qint64 id) override { return request("archiveProject", {id}); }
  int reclassifySegment(const QVariantMap& segment, const QString& category) override {
    return request("reclassifySegment", {segment, category});
  }
  int forgetRule(const QString& matchValue) override { return request("forgetRule", {matchValue}); }

  bool hostedServiceConfigured() override { return data("hostedServiceConfigured").toBool(); }

  int summarizeSession(qint64 fromMs, qint64 toMs) override;
  int segmentEvidence(const QVariantMap& segment, qint64 endMs, const QString& model) override;
  int generateRecap(qint64 fromMs, qint64 toMs) override;
  int runAttribution(qint64 fromMs, qint64 toMs, const QString& intent) override;
  int overview(qint64 fromMs, qint64 toMs, const QVariant& project) override;
  int setProviderSettings(const QVariantMap& update) override;
  int pendingFrames(qint64 fromMs, qint64 toMs) override;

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
