#include "FakeCoreBridge.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>

namespace tavro {

void FakeCoreBridge::setState(const QString& name, const QVariant& value) {
  state_.insert(name, value);
  const int index = metaObject()->indexOfProperty(name.toUtf8().constData());
  if (index < 0) return;
  const QMetaProperty property = metaObject()->property(index);
  if (property.hasNotifySignal()) property.notifySignal().invoke(this, Qt::DirectConnection);
}

void FakeCoreBridge::setResult(const QString& operation, const QVariant& value) {
  results_.insert(operation, value);
}

void FakeCoreBridge::reset() {
  const QStringList names = state_.keys();
  state_.clear();
  results_.clear();
  calls_.clear();
  for (const QString& name : names) setState(name, QVariant());
  state_.clear();
}

void FakeCoreBridge::startRecording() {
  record("startRecording");
  setState("recording", true);
}

void FakeCoreBridge::stopRecording() {
  record("stopRecording");
  setState("recording", false);
}

void FakeCoreBridge::setOffline(bool offline) {
  record("setOffline");
  setState("offline", offline);
}

void FakeCoreBridge::setAppearance(const QString& appearance) {
  record("setAppearance");
  setState("appearance", appearance);
}

void FakeCoreBridge::setDiagnosticsConsent(bool on) {
  record("setDiagnosticsConsent");
  setState("diagnosticsConsent", on);
}

qint64 FakeCoreBridge::capturesCountSince(qint64) {
  return result("capturesCountSince").toLongLong();
}

int FakeCoreBridge::summarizeSession(qint64, qint64) {
  const int token = ++nextToken_;
  const QVariantMap map = mapResult("summarizeSession");
  QMetaObject::invokeMethod(
      this, [this, token, map] { Q_EMIT summaryReady(token, map); }, Qt::QueuedConnection);
  return token;
}

int FakeCoreBridge::segmentEvidence(const QVariantMap&, qint64, const QString&) {
  const int token = ++nextToken_;
  const QVariantMap map = mapResult("segmentEvidence");
  QMetaObject::invokeMethod(
      this, [this, token, map] { Q_EMIT evidenceReady(token, map); }, Qt::QueuedConnection);
  return token;
}

int FakeCoreBridge::generateRecap(qint64, qint64) {
  const int token = ++nextToken_;
  const QVariantMap map = mapResult("generateRecap");
  QMetaObject::invokeMethod(
      this, [this, token, map] { Q_EMIT recapReady(token, map); }, Qt::QueuedConnection);
  return token;
}

int FakeCoreBridge::runAttribution(qint64, qint64, const QString&) {
  const int token = ++nextToken_;
  const QVariantMap map = mapResult("runAttribution");
  QMetaObject::invokeMethod(
      this,
      [this, token, map] {
        Q_EMIT attributionDone(token, map.value("written").toInt(), map.value("busy").toBool());
      },
      Qt::QueuedConnection);
  return token;
}

int FakeCoreBridge::overview(qint64, qint64, const QVariant&) {
  const int token = ++nextToken_;
  const QVariantMap map = mapResult("overview");
  QMetaObject::invokeMethod(
      this, [this, token, map] { Q_EMIT overviewReady(token, map); }, Qt::QueuedConnection);
  return token;
}

int FakeCoreBridge::setProviderSettings(const QVariantMap&) {
  const int token = ++nextToken_;
  const QVariantMap map = mapResult("setProviderSettings");
  QMetaObject::invokeMethod(
      this,
      [this, token, map] {
        Q_EMIT providerSettingsSaved(token, map.value("ok").toBool(),
                                     map.value("message").toString());
      },
      Qt::QueuedConnection);
  return token;
}

}  // namespace tavro
