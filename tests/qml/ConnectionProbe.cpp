#include "ConnectionProbe.h"

#include <QTcpSocket>

namespace tavro {

ConnectionProbe::ConnectionProbe(QObject* parent) : QObject(parent) {
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->deleteLater();
      ++connections_;
      Q_EMIT connectionsChanged();
    }
  });
  server_.listen(QHostAddress::LocalHost);
}

}  // namespace tavro
