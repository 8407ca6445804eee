#include "design/EngineSetup.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace tavro {
namespace {

// Shows a window whose text is markup naming an image on a loopback listener, the way a
// window title or a model reply could, and reports whether the listener saw a connection.
bool textFetchedRemoteImage(bool prepared) {
  QTcpServer listener;
  if (!listener.listen(QHostAddress::LocalHost, 0)) return false;
  int connections = 0;
  QObject::connect(&listener, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = listener.nextPendingConnection()) {
      ++connections;
      socket->close();
    }
  });

  QQmlEngine engine;
  if (prepared) EngineSetup::prepare(engine);
  QQmlComponent component(&engine);
  // AutoText on purpose: the guard must hold even where a view forgot PlainText.
  const QByteArray qml =
      "import QtQuick\nWindow { width: 300; height: 100; visible: true\n"
      "  Text { textFormat: Text.AutoText; text: \"<img src='http://127.0.0.1:" +
      QByteArray::number(listener.serverPort()) + "/x.png'> title\" } }\n";
  component.setData(qml, QUrl(QStringLiteral("file:///guard-test.qml")));
  std::unique_ptr<QObject> window(component.create());
  EXPECT_NE(window, nullptr) << component.errorString().toStdString();

  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 1500 && connections == 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return connections > 0;
}

TEST(EngineSetupTest, NoRequestLeavesTheEngine) {
  // Without the guard the same window does connect: the test can see the fault.
  EXPECT_TRUE(textFetchedRemoteImage(false));
  EXPECT_FALSE(textFetchedRemoteImage(true));
}

}  // namespace
}  // namespace tavro
