#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QApplication>
#include <QQuickStyle>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Tavro_DesignPlugin)

// The interface tests run in a QApplication started under a German locale: Qt then sets
// LC_NUMERIC from it, and a number formatted with the C library would show a decimal comma.
int main(int argc, char** argv) {
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  // Listing the tests at build time happens without a display.
  if (std::getenv("DISPLAY") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
