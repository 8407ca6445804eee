#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>

#include "ConnectionProbe.h"
#include "FakeCoreBridge.h"
#include "design/EngineSetup.h"
#include "views/Preferences.h"

Q_IMPORT_QML_PLUGIN(TavroPlugin)
Q_IMPORT_QML_PLUGIN(Tavro_DesignPlugin)

// Gives each test engine what the app's engines get.
class Setup : public QObject {
  Q_OBJECT
 public Q_SLOTS:
  void qmlEngineAvailable(QQmlEngine* engine) { tavro::EngineSetup::prepare(*engine); }
};

// The QML tests run in a QApplication, as the app does (the tray icon needs widgets), with
// a fake core that each test drives through `Core`, and a listener that must never be
// connected to.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  tavro::FakeCoreBridge core;
  tavro::CoreBridge::setInstance(&core);
  tavro::ConnectionProbe probe;
  core.setProbe(&probe);
  // Preferences in a file of this run only.
  QTemporaryDir config;
  tavro::Preferences preferences(config.filePath(QStringLiteral("preferences.conf")));
  tavro::Preferences::setInstance(&preferences);
  Setup setup;
  return quick_test_main_with_setup(argc, argv, "tavro_qml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "main.moc"
