#pragma once

#include <QStringList>

#include "app/CoreBridge.h"

namespace tavro {

// The `Core` of QML tests: published state a test sets with Core.setState(name, value),
// operations that record their calls (Core.calls()) and answer with what a test put in
// Core.setResult(name, value). Asynchronous ones answer at once through their signal.
class FakeCoreBridge : public CoreBridge {
  Q_OBJECT
 public:
  using CoreBridge::CoreBridge;

  // Sets one published property by its name and emits its change signal.
  Q_INVOKABLE void setState(const QString& name, const QVariant& value);
  Q_INVOKABLE void setResult(const QString& operation, const QVariant& value);
  Q_INVOKABLE QStringList calls() const { return calls_; }
  // Puts every property back to its first value and forgets calls and results.
  Q_INVOKABLE void reset();

  bool recording() const override { return state_.value("recording").toBool(); }
  qint64 recordingSinceMs() const override { return state_.value("recordingSinceMs").toLongLong(); }
  QVariantMap permissions() const override { return state_.value("permissions").toMap(); }
  bool offline() const override { return state_.value("offline").toBool(); }
  QString appearance() const override {
    return state_.value("appearance", QStringLiteral("system")).toString();
  }
  bool diagnosticsConsent() const override { return state_.value("diagnosticsConsent").toBool(); }
  QVariant liveSummary() const override { return state_.value("liveSummary"); }
  QVariant liveNarrative() const override { return state_.value("liveNarrative"); }
  QVariantList pendingSuggestions() const override {
    return state_.value("pendingSuggestions").toList();
  }
  bool storeTemporary() const override { return state_.value("storeTemporary").toBool(); }
  QString storeProblem() const override { return state_.value("storeProblem").toString(); }
  bool consentNotSaved() const override { return state_.value("consentNotSaved").toBool(); }
  bool trayAvailable() const override { return state_.value("trayAvailable").toBool(); }
  bool canCheckForUpdates() const override { return state_.value("canCheckForUpdates").toBool(); }

  void startRecording() override;
  void stopRecording() override;
  void recomputeLiveNow() override { record("recomputeLiveNow"); }
  void refreshPermissions() override { record("refreshPermissions"); }
  void requestPermissions() override { record("requestPermissions"); }
  void relaunch() override { record("relaunch"); }
  void setOffline(bool offline) override;
  void setAppearance(const QString& appearance) override;
  void setDiagnosticsConsent(bool on) override;
  void checkForUpdates() override { record("checkForUpdates"); }
  void showMainWindow() override { record("showMainWindow"); }
  void openSettings() override { record("openSettings"); }
  void quit() override { record("quit"); }
  qint64 capturesCountSince(qint64) override;
  QVariantList listCategories() override { return listResult("listCategories"); }
  QVariantList listClients() override { return listResult("listClients"); }
  QVariantList listProjects() override { return listResult("listProjects"); }
  QVariantList networkLog() override { return listResult("networkLog"); }
  QVariantList editableRules() override { return listResult("editableRules"); }
  QVariantMap projectTotals() override { return mapResult("projectTotals"); }
  QVariantMap providerSettings() override { return mapResult("providerSettings"); }
  QString profileRole() override { return result("profileRole").toString(); }
  QString profileSummary() override { return result("profileSummary").toString(); }
  bool setProfileRole(const QString&) override { return boolResult("setProfileRole"); }
  bool setProfileSummary(const QString&) override { return boolResult("setProfileSummary"); }
  qint64 createClient(const QVariantMap&) override { return result("createClient").toLongLong(); }
  bool updateClient(const QVariantMap&) override { return boolResult("updateClient"); }
  bool archiveClient(qint64) override { return boolResult("archiveClient"); }
  qint64 createProject(const QVariantMap&) override { return result("createProject").toLongLong(); }
  bool updateProject(const QVariantMap&) override { return boolResult("updateProject"); }
  bool archiveProject(qint64) override { return boolResult("archiveProject"); }
  bool reclassifySegment(const QVariantMap&, const QString&) override {
    return boolResult("reclassifySegment");
  }
  void answerSuggestion(const QVariantMap&, const QString&, bool) override {
    record("answerSuggestion");
  }
  void dismissSuggestion(const QVariantMap&) override { record("dismissSuggestion"); }
  void refreshSuggestions() override { record("refreshSuggestions"); }
  void forgetRule(const QString&) override { record("forgetRule"); }
  QVariant liveNarrativeFor(qint64) override { return result("liveNarrativeFor"); }

  int summarizeSession(qint64, qint64) override;
  int segmentEvidence(const QVariantMap&, qint64, const QString&) override;
  int generateRecap(qint64, qint64) override;
  int runAttribution(qint64, qint64, const QString&) override;
  int overview(qint64, qint64, const QVariant&) override;
  int setProviderSettings(const QVariantMap&) override;

 private:
  void record(const QString& call) { calls_.push_back(call); }
  QVariant result(const QString& operation) {
    record(operation);
    return results_.value(operation);
  }
  QVariantList listResult(const QString& op) { return result(op).toList(); }
  QVariantMap mapResult(const QString& op) { return result(op).toMap(); }
  bool boolResult(const QString& op) { return result(op).toBool(); }

  QVariantMap state_;
  QVariantMap results_;
  QStringList calls_;
  int nextToken_ = 0;
};

}  // namespace tavro
