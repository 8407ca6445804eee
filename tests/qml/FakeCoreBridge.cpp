/*
 * Stands in for the core in QML tests by keeping every published value in one map, where each
 * getter reads its key and setState writes a key and emits that property's change signal. Every
 * call is logged by name with its arguments so tests can read them back. Requests get rising
 * tokens that are remembered with their operation. A result set for the operation is delivered on
 * the next event-loop turn; otherwise the request waits until the test calls answer, which routes
 * the reply to that operation's signal.
 */
#include "FakeCoreBridge.h"

#include <QDateTime>
#include <QJSValue>
#include <QMetaMethod>
#include <QTimer>

namespace tavro {

namespace {

// Keys double as property names: setState emits `<key>Changed()` for them, and a getter reading an
// absent key gets an empty variant converted to false, zero or empty.
QVariantMap freshState() {
  return {
      {"recording", false},
      {"recordingSinceMs", qint64(0)},
      {"permissions", QVariantMap{{"accessibility", true}, {"screenRecording", true}}},
      {"offline", false},
      {"appearance", QStringLiteral("system")},
      {"diagnosticsConsent", false},
      {"liveSummary", QVariant()},
      {"liveNarrative", QVariant()},
      {"pendingSuggestions", QVariantList()},
      {"storeTemporary", false},
      {"storeProblem", QString()},
      {"consentNotSaved", false},
      {"categories", QVariantList()},
      {"clients", QVariantList()},
      {"projects", QVariantList()},
      {"projectTotals", QVariantMap()},
      {"editableRules", QVariantList()},
      {"profileRole", QString()},
      {"profileSummary", QString()},
      {"providerSettings", QVariantMap()},
      {"captureCount", 0},
      {"saveProblem", QString()},
      {"trayAvailable", true},
      {"canCheckForUpdates", false},
  };
}

// The operations that change data: each answers with changeDone.
const QStringList& changes() {
  // reset seeds each of these with a true result, so changes succeed on the next turn unless a
  // test sets another result.
  static const QStringList names = {
      "setProfileRole", "setProfileSummary", "createClient",   "updateClient",      "archiveClient",
      "createProject",  "updateProject",     "archiveProject", "reclassifySegment", "forgetRule"};
  return names;
}

}  // namespace

FakeCoreBridge::FakeCoreBridge(QObject* parent) : CoreBridge(parent) { reset(); }

void FakeCoreBridge::reset() {
  // Kept only to compare against: the loop below announces just the keys whose value differs from
  // the fresh one, so an unchanged property emits nothing.
  const QVariantMap before = state_;
  state_ = freshState();
  calls_.clear();
  callArgs_.clear();
  lastTokens_.clear();
  operations_.clear();
  results_.clear();
  // Other operations get no result, so their requests wait for answer; networkLog and
  // hostedServiceConfigured, read through data(), also go back to empty.
  for (const QString& change : changes()) results_.insert(change, true);
  // Unset means refreshPermissions keeps the current permissions until a test sets a map here.
  systemPermissions_ = QVariant();
  // Announce what changed, so views of a previous test case see the fresh state.
  for (auto it = state_.constBegin(); it != state_.constEnd(); ++it) {
    if (before.value(it.key()) != it.value()) setState(it.key(), it.value());
  }
}

void FakeCoreBridge::setState(const QString& name, const QVariant& value) {
  // Values from QML may arrive as JS values: keep plain variants, as the real bridge has.
  state_.insert(name, value.metaType() == QMetaType::fromType<QJSValue>()
                          ? value.value<QJSValue>().toVariant(QJSValue::ConvertJSObjects)
                          : value);
  // For example "recording" gives "recordingChanged()"; a name with no such signal gives -1 below,
  // and the value is stored without any announcement.
  const QByteArray signal = name.toUtf8() + "Changed()";
  // The static meta-object: reset() runs this from the constructor, where the virtual one
  // is not yet safe to call, and nothing derives from the fake.
  const QMetaObject& meta = staticMetaObject;
  const int index = meta.indexOfSignal(signal.constData());
  // Direct, so bindings and handlers have run before setState returns.
  if (index >= 0) meta.method(index).invoke(this, Qt::DirectConnection);
}

void FakeCoreBridge::setResult(const QString& operation, const QVariant& value) {
  // Converted now so answer can read plain maps and booleans out of values set from QML.
  results_.insert(operation, value.metaType() == QMetaType::fromType<QJSValue>()
                                 ? value.value<QJSValue>().toVariant(QJSValue::ConvertJSObjects)
                                 : value);
}

QVariantList FakeCoreBridge::callArgs(const QString& name) const { return callArgs_.value(name); }

int FakeCoreBridge::callCount(const QString& name) const {
  // Counts logged calls, including calls without arguments, which are logged with an empty list.
  return static_cast<int>(callArgs_.value(name).size());
}

int FakeCoreBridge::lastToken(const QString& operation) const {
  // Tokens start at 1, so -1 never names a real request.
  return lastTokens_.value(operation, -1);
}

void FakeCoreBridge::answer(int token, const QVariant& result) {
  // take removes the token, so answering it again, or answering an unknown token, finds no
  // operation and emits nothing.
  const QString operation = operations_.take(token);
  const QVariantMap map = result.toMap();
  if (operation == "summarizeSession") Q_EMIT summaryReady(token, map);
  if (operation == "segmentEvidence") Q_EMIT evidenceReady(token, map);
  if (operation == "generateRecap") Q_EMIT recapReady(token, map);
  if (operation == "overview") Q_EMIT overviewReady(token, map);
  // This result is a plain number, not a map.
  if (operation == "pendingFrames") Q_EMIT pendingFramesReady(token, result.toLongLong());
  if (operation == "runAttribution") {
    // For example {written: 3, busy: false} emits attributionDone(token, 3, false).
    Q_EMIT attributionDone(token, map.value("written").toInt(), map.value("busy").toBool());
  }
  if (operation == "setProviderSettings") {
    // What the store holds after the save is published before the answer, as the real
    // bridge does.
    if (map.contains("stored")) setState("providerSettings", map.value("stored"));
    Q_EMIT providerSettingsSaved(token, map.value("ok").toBool(), map.value("message").toString());
  }
  // A result set to false through setResult makes changeDone report failure.
  if (changes().contains(operation)) Q_EMIT changeDone(token, result.toBool());
}

void FakeCoreBridge::log(const QString& name, const QVariantList& args) {
  calls_.append(name);
  // Each call's arguments are stored as one list, so callArgs(name)[i] holds the arguments of the
  // i-th call.
  callArgs_[name].append(QVariant(args));
}

int FakeCoreBridge::request(const QString& operation, const QVariantList& args) {
  log(operation, args);
  // A single counter shared by all operations, so tokens never repeat within a run, including
  // across reset.
  const int token = nextToken_++;
  lastTokens_.insert(operation, token);
  operations_.insert(token, operation);
  if (results_.contains(operation)) {
    const QVariant reply = results_.value(operation);
    // The zero-delay timer lets the caller store the returned token before the answer arrives. The
    // reply is captured now, so a later setResult does not change this pending answer.
    QTimer::singleShot(0, this, [this, token, reply] { answer(token, reply); });
  }
  return token;
}

void FakeCoreBridge::startRecording() {
  log("startRecording");
  // The call is logged even when already recording, but a second start keeps the first start time
  // and capture count.
  if (recording()) return;
  setState("recording", true);
  setState("recordingSinceMs", QDateTime::currentMSecsSinceEpoch());
  setState("captureCount", 0);
}

void FakeCoreBridge::stopRecording() {
  log("stopRecording");
  if (!recording()) return;
  setState("recording", false);
}

void FakeCoreBridge::refreshPermissions() {
  log("refreshPermissions");
  // Nothing set, or null (a read that failed): the last value stays.
  const QVariant read = systemPermissions_.metaType() == QMetaType::fromType<QJSValue>()
                            ? systemPermissions_.value<QJSValue>().toVariant()
                            : systemPermissions_;
  // Only a map is accepted; null, unset or any other type leaves the permissions as they were.
  if (read.metaType() != QMetaType::fromType<QVariantMap>()) return;
  setState("permissions", read);
}

void FakeCoreBridge::setOffline(bool on) {
  log("setOffline", {on});
  setState("offline", on);
}

void FakeCoreBridge::setAppearance(const QString& preference) {
  log("setAppearance", {preference});
  setState("appearance", preference);
}

void FakeCoreBridge::setDiagnosticsConsent(bool on) {
  log("setDiagnosticsConsent", {on});
  setState("diagnosticsConsent", on);
}

int FakeCoreBridge::setProfileRole(const QString& role) {
  // Published before the request, so the field shows what was typed even when the change then
  // fails.
  setState("profileRole", role);
  return request("setProfileRole", {role});
}

int FakeCoreBridge::setProfileSummary(const QString& summary) {
  setState("profileSummary", summary);
  return request("setProfileSummary", {summary});
}

void FakeCoreBridge::removeSuggestion(const QVariantMap& suggestion) {
  QVariantList pending = pendingSuggestions();
  // Drops every pending entry whose "id" equals the given suggestion's id.
  pending.removeIf(
      [&](const QVariant& s) { return s.toMap().value("id") == suggestion.value("id"); });
  setState("pendingSuggestions", pending);
}

void FakeCoreBridge::answerSuggestion(const QVariantMap& suggestion, const QString& category,
                                      bool billable) {
  log("answerSuggestion", {suggestion, category, billable});
  removeSuggestion(suggestion);
}

void FakeCoreBridge::dismissSuggestion(const QVariantMap& suggestion) {
  log("dismissSuggestion", {suggestion});
  removeSuggestion(suggestion);
}

QVariant FakeCoreBridge::liveNarrativeFor(qint64 spanFromMs) {
  QVariant narrative = liveNarrative();
  // Empty when there is no narrative or when it is older than the span. For example, atMs 900 with
  // spanFromMs 1000 gives empty, and a missing atMs reads as 0.
  if (narrative.isNull() || narrative.toMap().value("atMs").toLongLong() < spanFromMs) return {};
  return narrative;
}

int FakeCoreBridge::summarizeSession(qint64 fromMs, qint64 toMs) {
  return request("summarizeSession", {fromMs, toMs});
}

int FakeCoreBridge::segmentEvidence(const QVariantMap& segment, qint64 endMs,
                                    const QString& model) {
  return request("segmentEvidence", {segment, endMs, model});
}

int FakeCoreBridge::generateRecap(qint64 fromMs, qint64 toMs) {
  return request("generateRecap", {fromMs, toMs});
}

int FakeCoreBridge::runAttribution(qint64 fromMs, qint64 toMs, const QString& intent) {
  return request("runAttribution", {fromMs, toMs, intent});
}

int FakeCoreBridge::overview(qint64 fromMs, qint64 toMs, const QVariant& project) {
  return request("overview", {fromMs, toMs, project});
}

int FakeCoreBridge::setProviderSettings(const QVariantMap& update) {
  return request("setProviderSettings", {update});
}

int FakeCoreBridge::pendingFrames(qint64 fromMs, qint64 toMs) {
  return request("pendingFrames", {fromMs, toMs});
}

}  // namespace tavro
