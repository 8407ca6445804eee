#include "app/CachedPermissions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <optional>

namespace tavro {

namespace {

// Long enough for a bus under load, short enough that a stuck one is not waited for.
constexpr int kReadTimeoutMs = 500;
// The first read, before the window first shows, may wait this long.
constexpr int kFirstReadTimeoutMs = 250;

QDBusMessage isEnabledCall(const QString& busName) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      busName, QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
  // Asking must not start the bus: a grant is whether it runs and is on.
  call.setAutoStartService(false);
  return call;
}

// The answer of a Get, when it is a Boolean.
std::optional<bool> enabledIn(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
  if (value.metaType() != QMetaType::fromType<bool>()) return {};
  return value.toBool();
}

}  // namespace

CachedPermissions::CachedPermissions(std::shared_ptr<Permissions> desktop, QString busName,
                                     QObject* parent)
    : QObject(parent), desktop_(std::move(desktop)), busName_(std::move(busName)) {
  screen_ = desktop_->requestScreenRecording();
  // The first answer decides whether the window opens on onboarding: wait for it briefly.
  const QDBusMessage reply = QDBusConnection::sessionBus().call(isEnabledCall(busName_),
                                                                QDBus::Block, kFirstReadTimeoutMs);
  accessibility_ = enabledIn(reply).value_or(false);
}

PermissionStatus CachedPermissions::status() {
  readAccessibility();
  PermissionStatus s;
  s.accessibility = accessibility_;
  s.screenRecording = screen_;
  return s;
}

void CachedPermissions::readAccessibility() {
  if (reading_) return;
  reading_ = true;
  auto* watcher = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(isEnabledCall(busName_), kReadTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    reading_ = false;
    const std::optional<bool> enabled = enabledIn(watcher->reply());
    if (!enabled || *enabled == accessibility_) return;
    accessibility_ = *enabled;
    Q_EMIT changed();
  });
}

bool CachedPermissions::promptAccessibility() {
  accessibility_ = desktop_->promptAccessibility();
  return accessibility_;
}

bool CachedPermissions::requestScreenRecording() { return screen_; }

void CachedPermissions::openScreenRecordingSettings() { desktop_->openScreenRecordingSettings(); }

void CachedPermissions::openAccessibilitySettings() { desktop_->openAccessibilitySettings(); }

}  // namespace tavro
