#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QApplication>
#include <QQuickStyle>

#include "FakeCoreBridge.h"

Q_IMPORT_QML_PLUGIN(TavroPlugin)

// The QML tests run in a QApplication, as the app does (the tray icon needs widgets), with
// a fake core that each test drives through `Core`.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  tavro::FakeCoreBridge core;
  tavro::CoreBridge::setInstance(&core);
  return quick_test_main(argc, argv, "tavro_qml", QUICK_TEST_SOURCE_DIR);
}
