/*
 * Runs SystemAppearance against a fake desktop portal on the session bus. The fake answers Read
 * for the appearance color-scheme and emits SettingChanged, and a QML window that follows the
 * system must show Theme colours matching each change. Scheme 1 gives dark, 2 gives light, and 0
 * hands the choice to the window colour of the application palette. A window that sets
 * Theme.appearance to light keeps light colours while the portal says dark. The test is skipped
 * when no session bus is reachable.
 */
#include "design/SystemAppearance.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

#include "design/EngineSetup.h"

namespace tavro {
namespace {

// The SettingChanged signal is sent from this object path and interface, and Read is exported
// under them.
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kInterface[] = "org.freedesktop.portal.Settings";

// The desktop portal's Settings interface as a desktop serves it, on a bus connection of
// its own so its signals travel through the session bus like a real portal's.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
 public:
  // A separately named connection makes the fake a bus client of its own, so its replies and
  // signals pass through the bus daemon.
  explicit FakePortal(uint scheme)
      : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal")),
        scheme_(scheme) {
    // ExportAllSlots makes the public slot Read callable as a bus method.
    bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots);
    // This fails when another client already owns the name, for example a running desktop portal,
    // and the test then stops at its ASSERT.
    registered_ = bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
  }
  // The name is released before the connection is dropped, so a later registration under it can
  // succeed.
  ~FakePortal() override {
    bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    QDBusConnection::disconnectFromBus("fake-portal");
  }
  [[nodiscard]] bool registered() const { return registered_; }

  // scheme_ is updated before the signal goes out, so a Read that follows it answers with the new
  // value.
  void change(uint scheme) {
    scheme_ = scheme;
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(scheme));
    bus_.send(signal);
  }

 public Q_SLOTS:
  // Read answers with the value wrapped in a second variant, as the portal does.
  QDBusVariant Read(const QString& group, const QString& key) {
    // Any other group or key is answered with an empty string inside the same double wrapping.
    if (group != QLatin1String("org.freedesktop.appearance") ||
        key != QLatin1String("color-scheme")) {
      return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme_)));
  }

 private:
  QDBusConnection bus_;
  uint scheme_;
  bool registered_ = false;
};

// Polls the event loop in 20 ms slices until done is true or ms milliseconds have passed. It then
// checks once more, so a success right at the deadline still counts.
template <typename Pred>
bool waitFor(Pred done, int ms = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

TEST(SystemAppearanceTest, FollowsThePortalAndFallsBackToThePalette) {
  if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
  FakePortal portal(1);
  ASSERT_TRUE(portal.registered());

  // A window that follows the system, as every window does by default.
  QQmlEngine engine;
  EngineSetup::prepare(engine);
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick\nimport Tavro.Design\n"
      "Window { Theme.appearance: 'system'; property alias probe: probe\n"
      "  Rectangle { id: probe; color: Theme.bg; property color tone: Theme.rules.tone('Idle') } }",
      QUrl(QStringLiteral("file:///portal-test.qml")));
  std::unique_ptr<QObject> window(component.create());
  ASSERT_NE(window, nullptr) << component.errorString().toStdString();
  auto* probe = window->property("probe").value<QQuickItem*>();
  ASSERT_NE(probe, nullptr);
  const auto bg = [&] { return probe->property("color").value<QColor>(); };
  const auto tone = [&] { return probe->property("tone").value<QColor>(); };

  SystemAppearance* system = SystemAppearance::instance();
  // SystemAppearance is a single shared instance, and the first portal value arrives over the bus,
  // so the test waits for it.
  ASSERT_TRUE(waitFor([&] { return system->portalScheme() == 1u; }));
  EXPECT_TRUE(system->dark());
  // The dark theme's background and Idle tone as the probe shows them.
  EXPECT_EQ(bg(), QColor(0x20, 0x22, 0x30));
  EXPECT_EQ(tone(), QColor(0x6A, 0x72, 0x87));

  portal.change(2);
  ASSERT_TRUE(waitFor([&] { return !system->dark(); }));
  // The same probe now shows the light colours for scheme 2.
  EXPECT_EQ(bg(), QColor(0xED, 0xF2, 0xF4));
  EXPECT_EQ(tone(), QColor(0x8D, 0x99, 0xAE));

  // No preference: the palette decides.
  portal.change(0);
  ASSERT_TRUE(waitFor([&] { return system->portalScheme() == 0u; }));
  // With no portal preference the default palette decides, and it is light.
  EXPECT_FALSE(system->dark());  // the default palette is light
  QPalette palette = QGuiApplication::palette();
  palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  // A dark window colour in the palette is then expected to switch the system appearance to dark.
  QGuiApplication::setPalette(palette);
  EXPECT_TRUE(waitFor([&] { return system->dark(); }));
  EXPECT_EQ(bg(), QColor(0x20, 0x22, 0x30));

  // A forced window does not follow.
  portal.change(1);
  QQmlComponent forced(&engine);
  forced.setData(
      "import QtQuick\nimport Tavro.Design\n"
      "Window { Theme.appearance: 'light'; color: Theme.bg }",
      QUrl(QStringLiteral("file:///forced-test.qml")));
  std::unique_ptr<QObject> light(forced.create());
  ASSERT_NE(light, nullptr) << forced.errorString().toStdString();
  // The portal says dark here, yet the forced window shows the light background.
  EXPECT_EQ(light->property("color").value<QColor>(), QColor(0xED, 0xF2, 0xF4));
  // Restores the default palette so later tests start from it.
  QGuiApplication::setPalette(QPalette());
}

}  // namespace
}  // namespace tavro

#include "SystemAppearanceTest.moc"
