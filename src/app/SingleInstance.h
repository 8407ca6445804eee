#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tavro {

// One running instance per data folder. The first launch holds an advisory lock on a file
// in the folder and listens on a private local socket; a later launch finds the lock taken,
// asks the running instance to bring its window forward, and exits.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QString dataFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this process now owns the folder; false when another instance does.
  bool acquire();
  // Asks the owning instance to show its window; true when it acknowledged.
  bool activateRunning(int timeoutMs = 3000);

 Q_SIGNALS:
  void activationRequested();

 private:
  QString socketPath() const;

  QString folder_;
  int lockFd_ = -1;
  QLocalServer* server_ = nullptr;
};

}  // namespace tavro
