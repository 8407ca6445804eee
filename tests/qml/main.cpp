#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <QApplication>
#include <QQuickStyle>

Q_IMPORT_QML_PLUGIN(TavroPlugin)

// The QML tests run in a QApplication, as the app does (the tray icon needs widgets).
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  return quick_test_main(argc, argv, "tavro_qml", QUICK_TEST_SOURCE_DIR);
}
