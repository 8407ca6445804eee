#include "design/EngineSetup.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QTimer>

#include "design/AccessibleEnabledState.h"
#include "design/Theme.h"

namespace tavro::EngineSetup {

namespace {

// A reply that fails at once, without a connection having been attempted.
class RefusedReply : public QNetworkReply {
 public:
  RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest& request, QObject* parent)
      : QNetworkReply(parent) {
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    QNetworkReply::open(QIODevice::ReadOnly);
    setError(ContentAccessDenied, QStringLiteral("network access is disabled"));
    setFinished(true);
    QTimer::singleShot(0, this, [this] {
      Q_EMIT errorOccurred(ContentAccessDenied);
      Q_EMIT finished();
    });
  }
  void abort() override {}
  [[nodiscard]] qint64 bytesAvailable() const override { return 0; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
};

class RefusingManager : public QNetworkAccessManager {
 public:
  using QNetworkAccessManager::QNetworkAccessManager;

 protected:
  QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice*) override {
    return new RefusedReply(op, request, this);
  }
};

// Called from the engine's loader threads as well as the GUI thread; keeps no state.
class RefusingFactory : public QQmlNetworkAccessManagerFactory {
 public:
  QNetworkAccessManager* create(QObject* parent) override { return new RefusingManager(parent); }
};

}  // namespace

void prepare(QQmlEngine& engine) {
  static RefusingFactory factory;
  engine.setNetworkAccessManagerFactory(&factory);
  // Static QML modules keep their qmldir files in the resources under their URI.
  engine.addImportPath(QStringLiteral("qrc:/"));
  Theme::narrativeFamily();
  AccessibleEnabledState::install();
}

}  // namespace tavro::EngineSetup
