#include "app/TavroApp.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSystemTrayIcon>

#include "store/Store.h"

namespace tavro {

namespace {

// The interface never loads anything from the network: a remote image or script named in
// data (a window title, a model reply) must not make the engine send a request.
class LocalOnlyInterceptor : public QQmlAbstractUrlInterceptor {
 public:
  QUrl intercept(const QUrl& url, DataType) override {
    const QString scheme = url.scheme();
    if (scheme == "qrc" || scheme == "file" || scheme.isEmpty() || scheme == "data") return url;
    return QUrl(QStringLiteral("qrc:/blocked"));
  }
};

QIcon trayIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5e, 0x6a, 0xd2));
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.setBrush(Qt::white);
    const qreal w = size * 0.5;
    const qreal bar = std::max<qreal>(2.0, size * 0.12);
    p.drawRect(QRectF((size - w) / 2, size * 0.28, w, bar));
    p.drawRect(QRectF((size - bar) / 2, size * 0.28, bar, size * 0.46));
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

TavroApp::TavroApp(std::unique_ptr<Store> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {}

TavroApp::~TavroApp() {
  if (tray_ != nullptr) tray_->hide();
  delete trayMenu_;
  delete engine_;
}

bool TavroApp::start() {
  engine_ = new QQmlApplicationEngine(this);
  engine_->addUrlInterceptor(new LocalOnlyInterceptor());
  engine_->setInitialProperties({{"storeInMemory", store_ != nullptr && store_->isInMemory()}});
  engine_->load(QUrl(QStringLiteral("qrc:/Tavro/Main.qml")));
  const auto roots = engine_->rootObjects();
  if (roots.isEmpty()) return false;
  window_ = qobject_cast<QQuickWindow*>(roots.first());
  if (window_ == nullptr) return false;
  createTrayIcon();
  showMainWindow();
  return true;
}

void TavroApp::showMainWindow() {
  if (window_ == nullptr) return;
  window_->show();
  window_->raise();
  window_->requestActivate();
}

void TavroApp::createTrayIcon() {
  trayMenu_ = new QMenu();
  QAction* open = trayMenu_->addAction(QStringLiteral("Open Tavro"));
  connect(open, &QAction::triggered, this, &TavroApp::showMainWindow);
  trayMenu_->addSeparator();
  QAction* quit = trayMenu_->addAction(QStringLiteral("Quit"));
  connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);

  tray_ = new QSystemTrayIcon(trayIcon(), this);
  tray_->setToolTip(QStringLiteral("Tavro"));
  tray_->setContextMenu(trayMenu_);
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) showMainWindow();
  });
  tray_->show();
}

}  // namespace tavro
