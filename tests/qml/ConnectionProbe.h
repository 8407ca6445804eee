#pragma once

#include <QObject>
#include <QTcpServer>

namespace tavro {

// A listener on 127.0.0.1 that counts the connections it is offered, for tests that show
// a view never fetches what data names (`Probe.port`, `Probe.connections`).
class ConnectionProbe : public QObject {
  Q_OBJECT
  Q_PROPERTY(int port READ port CONSTANT)
  Q_PROPERTY(int connections READ connections NOTIFY connectionsChanged)
 public:
  explicit ConnectionProbe(QObject* parent = nullptr);

  [[nodiscard]] int port() const { return server_.serverPort(); }
  [[nodiscard]] int connections() const { return connections_; }

 Q_SIGNALS:
  void connectionsChanged();

 private:
  QTcpServer server_;
  int connections_ = 0;
};

}  // namespace tavro
