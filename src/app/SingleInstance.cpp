#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <utility>

namespace tavro {

namespace {
constexpr char kActivate[] = "activate\n";
constexpr char kAck[] = "ok\n";
}  // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject* parent)
    : QObject(parent), folder_(std::move(dataFolder)) {}

SingleInstance::~SingleInstance() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

QString SingleInstance::socketPath() const {
  // Socket paths are short (108 bytes), so the folder is named by a digest; the runtime
  // folder is private to the user, the temporary folder is the fallback.
  const QByteArray digest =
      QCryptographicHash::hash(QDir(folder_).canonicalPath().toUtf8(), QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (base.isEmpty() || !QDir(base).exists()) base = QDir::tempPath();
  return base + "/tavro-" + QString::fromLatin1(digest) + ".sock";
}

bool SingleInstance::acquire() {
  const QByteArray lockPath = QFile::encodeName(folder_ + "/tavro.lock");
  lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) return true;  // Cannot lock: run rather than refuse to start.
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(lockFd_);
    lockFd_ = -1;
    return false;
  }
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString path = socketPath();
  QLocalServer::removeServer(path);  // left over by an instance that crashed
  server_->listen(path);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) return;
        if (socket->readLine(64) == kActivate) {
          Q_EMIT activationRequested();
          socket->write(kAck);
          socket->flush();
        }
        socket->disconnectFromServer();
      });
    }
  });
  return true;
}

bool SingleInstance::activateRunning(int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  // The running instance may still be starting: its socket appears after its lock.
  while (timer.elapsed() < timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (socket.waitForConnected(500)) {
      socket.write(kActivate);
      socket.flush();
      const int left = std::max(100, timeoutMs - static_cast<int>(timer.elapsed()));
      if (socket.waitForReadyRead(left) && socket.readLine(64) == kAck) return true;
      return false;
    }
    QThread::msleep(100);
  }
  return false;
}

}  // namespace tavro
