#include "design/SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace tavro {

namespace {

constexpr char kService[] = "org.freedesktop.portal.Desktop";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kInterface[] = "org.freedesktop.portal.Settings";
constexpr char kGroup[] = "org.freedesktop.appearance";
constexpr char kKey[] = "color-scheme";

// The portal's Read wraps the value in one variant more than SettingChanged does; older
// portals wrap it twice. Unwrap whatever is there.
QVariant unwrap(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

}  // namespace

SystemAppearance::SystemAppearance(QObject* parent) : QObject(parent) {
  if (qApp != nullptr) qApp->installEventFilter(this);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    // Matched on path and interface only: a match on the portal's well-known name misses
    // signals sent before the name's owner is looked up.
    // Matched on path and interface; the message form of the slot takes the arguments as
    // they come, whatever variant nesting the portal uses.
    bus.connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QDBusMessage)));
    readPortal();
  }
  update();
}

SystemAppearance* SystemAppearance::instance() {
  static auto* one = new SystemAppearance(qApp);
  return one;
}

void SystemAppearance::readPortal() {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
  call << QString::fromLatin1(kGroup) << QString::fromLatin1(kKey);
  // Asynchronous: a missing or slow portal never holds up the first window.
  auto* watcher =
      new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 3000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    QDBusPendingReply<QDBusVariant> reply = *w;
    // A SettingChanged that arrived first is newer than this answer.
    if (reply.isValid() && !portalScheme_) setScheme(reply.value().variant());
  });
}

void SystemAppearance::onSettingChanged(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (args.size() != 3) return;
  if (args[0].toString() == QLatin1String(kGroup) && args[1].toString() == QLatin1String(kKey)) {
    setScheme(args[2]);
  }
}

void SystemAppearance::setScheme(const QVariant& value) {
  const QVariant v = unwrap(value);
  bool ok = false;
  const uint scheme = v.toUInt(&ok);
  portalScheme_ = ok ? std::optional<uint>(scheme) : std::nullopt;
  update();
}

bool SystemAppearance::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) update();
  return QObject::eventFilter(watched, event);
}

void SystemAppearance::update() {
  bool dark = false;
  if (portalScheme_ == 1u) {
    dark = true;
  } else if (portalScheme_ == 2u) {
    dark = false;
  } else {
    dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
  }
  if (dark == dark_) return;
  dark_ = dark;
  Q_EMIT changed();
}

}  // namespace tavro
