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

#include "app/AppCoreBridge.h"
#include "design/EngineSetup.h"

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

TavroApp::TavroApp(AppCoreBridge& bridge, QObject* parent) : QObject(parent), bridge_(bridge) {
  connect(&bridge_, &AppCoreBridge::showMainWindowRequested, this, &TavroApp::showMainWindow);
  connect(&bridge_, &AppCoreBridge::openSettingsRequested, this, &TavroApp::showMainWindow);
}

TavroApp::~TavroApp() {
  if (tray_ != nullptr) tray_->hide();
  delete trayMenu_;
  delete engine_;
}

bool TavroApp::start() {
  engine_ = new QQmlApplicationEngine(this);
  EngineSetup::prepare(*engine_);
  engine_->addUrlInterceptor(new LocalOnlyInterceptor());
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
  recordingAction_ = trayMenu_->addAction(QStringLiteral("Recording"));
  recordingAction_->setCheckable(true);
  connect(recordingAction_, &QAction::triggered, this, [this](bool on) {
    if (on) {
      bridge_.startRecording();
    } else {
      bridge_.stopRecording();
    }
    updateTrayMenu();
  });
  storeNotice_ = trayMenu_->addAction(QStringLiteral("Nothing of this run will be kept"));
  storeNotice_->setEnabled(false);
  storeProblem_ = trayMenu_->addAction(QString());
  storeProblem_->setEnabled(false);
  trayMenu_->addSeparator();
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
  connect(&bridge_, &CoreBridge::recordingChanged, this, &TavroApp::updateTrayMenu);
  connect(&bridge_, &CoreBridge::storeTemporaryChanged, this, &TavroApp::updateTrayMenu);
  connect(&bridge_, &CoreBridge::storeProblemChanged, this, &TavroApp::updateTrayMenu);
  updateTrayMenu();
  tray_->show();
  bridge_.setTrayAvailable(QSystemTrayIcon::isSystemTrayAvailable());
}

void TavroApp::updateTrayMenu() {
  recordingAction_->setChecked(bridge_.recording());
  const bool temporary = bridge_.storeTemporary();
  storeNotice_->setVisible(temporary);
  storeProblem_->setVisible(temporary);
  storeProblem_->setText(QStringLiteral("The database could not be opened: ") +
                         bridge_.storeProblem());
  tray_->setToolTip(bridge_.recording() ? QStringLiteral("Tavro: recording")
                                        : QStringLiteral("Tavro"));
}

}  // namespace tavro
