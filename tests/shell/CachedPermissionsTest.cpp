#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <memory>

#include "app/CachedPermissions.h"
#include "support/GuiApp.h"

namespace {

// The desktop as far as the cache asks it synchronously.
class CountingDesktop : public tavro::Permissions {
 public:
  tavro::PermissionStatus status() override { return {}; }
  bool promptAccessibility() override { return true; }
  bool requestScreenRecording() override {
    ++screenChecks;
    return true;
  }
  void openScreenRecordingSettings() override {}
  void openAccessibilitySettings() override {}
  std::atomic<int> screenChecks{0};
};

// An accessibility bus of our own on the session bus, served from its own thread and
// connection so that the cache's calls travel through the bus daemon as they would.
class StatusObject : public QDBusVirtualObject {
 public:
  std::atomic<bool> enabled{false};

  [[nodiscard]] QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("Get")) return false;
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(enabled.load()))));
    return true;
  }
};

class FakeBus {
 public:
  explicit FakeBus(bool enabled) {
    thread_.start();
    run([this, enabled] {
      connection_ = std::make_unique<QDBusConnection>(
          QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-a11y")));
      object_ = new StatusObject;
      object_->enabled = enabled;
      connection_->registerVirtualObject(QStringLiteral("/org/a11y/bus"), object_);
      connection_->registerService(name);
    });
  }
  ~FakeBus() {
    run([this] {
      connection_->unregisterService(name);
      delete object_;
      connection_.reset();
      QDBusConnection::disconnectFromBus(QStringLiteral("fake-a11y"));
    });
    thread_.quit();
    thread_.wait();
  }
  void setEnabled(bool on) {
    run([this, on] { object_->enabled = on; });
  }
  // The bus stops answering: its name is gone.
  void vanish() {
    run([this] { connection_->unregisterService(name); });
  }

  const QString name = QStringLiteral("org.tavro.test.A11yBus");

 private:
  template <typename F>
  void run(F f) {
    QObject context;
    context.moveToThread(&thread_);
    QMetaObject::invokeMethod(&context, f, Qt::BlockingQueuedConnection);
  }

  QThread thread_;
  std::unique_ptr<QDBusConnection> connection_;
  StatusObject* object_ = nullptr;
};

class CachedPermissionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tavro::test::ensureGuiApplication(); }
  void SetUp() override {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs a session bus";
  }
};

TEST_F(CachedPermissionsTest, FollowsTheBusWithoutWaitingForIt) {
  FakeBus bus(false);
  auto desktop = std::make_shared<CountingDesktop>();
  tavro::CachedPermissions permissions(desktop, bus.name);
  EXPECT_FALSE(permissions.status().accessibility);

  // The grant given outside: the next read answers at once with what was known, and the
  // new answer follows.
  bus.setEnabled(true);
  QSignalSpy changed(&permissions, &tavro::CachedPermissions::changed);
  EXPECT_FALSE(permissions.status().accessibility);
  ASSERT_TRUE(changed.wait(3000));
  EXPECT_TRUE(permissions.status().accessibility);

  // The session kind is worked out once, however often the grants are read.
  EXPECT_TRUE(permissions.status().screenRecording);
  EXPECT_EQ(desktop->screenChecks.load(), 1);
}

TEST_F(CachedPermissionsTest, AFailedReadKeepsTheLastAnswer) {
  FakeBus bus(true);
  tavro::CachedPermissions permissions(std::make_shared<CountingDesktop>(), bus.name);
  ASSERT_TRUE(permissions.status().accessibility);
  bus.vanish();
  QSignalSpy changed(&permissions, &tavro::CachedPermissions::changed);
  for (int i = 0; i < 3; ++i) {
    permissions.status();
    changed.wait(700);
  }
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(permissions.status().accessibility);
}

TEST_F(CachedPermissionsTest, NoBusMeansNoGrant) {
  tavro::CachedPermissions permissions(std::make_shared<CountingDesktop>(),
                                       QStringLiteral("org.tavro.test.NoSuchBus"));
  EXPECT_FALSE(permissions.status().accessibility);
}

}  // namespace
