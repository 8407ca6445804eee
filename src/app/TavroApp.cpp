#include "app/TavroApp.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <cstdio>

#include <malloc.h>

#include "app/CoreBridge.h"
#include "app/CoverWatch.h"
#include "app/PanelPlacement.h"
#include "app/Tray.h"
#include "app/WindowActivation.h"
#include "design/EngineSetup.h"

namespace tavro {

namespace {

// Nothing the views name is fetched from outside the app: a remote URL in data (a window
// title, a model reply) is turned into one that loads nothing.
class LocalOnlyInterceptor : public QQmlAbstractUrlInterceptor {
 public:
  QUrl intercept(const QUrl& url, DataType) override {
    const QString scheme = url.scheme();
    if (scheme == "qrc" || scheme == "file" || scheme.isEmpty() || scheme == "data") return url;
    return {QStringLiteral("qrc:/blocked")};
  }
};

}  // namespace

TavroApp::TavroApp(CoreBridge& core, QObject* parent) : QObject(parent), core_(core) {}

TavroApp::~TavroApp() {
  // Windows go before the engine that created them, and both before the bridge they use.
  delete panel_;
  delete settings_;
  delete main_;
  delete tray_;
  delete engine_;
  interceptor_.reset();
}

QQuickWindow* TavroApp::load(const QString& file) {
  QQmlComponent component(engine_, QUrl(QStringLiteral("qrc:/Tavro/") + file));
  QObject* object = component.create();
  if (object == nullptr) {
    std::fprintf(stderr, "tavro: cannot create %s: %s\n", qPrintable(file),
                 qPrintable(component.errorString()));
    return nullptr;
  }
  auto* window = qobject_cast<QQuickWindow*>(object);
  if (window == nullptr) {
    delete object;
    return nullptr;
  }
  // A hidden window keeps nothing to draw with: its scene graph and graphics context go
  // when it hides and are built again when it shows. With a software OpenGL they are tens
  // of megabytes, held all day by an app that mostly lives in the tray.
  coverWatch_->watch(window);
  window->setPersistentGraphics(false);
  window->setPersistentSceneGraph(false);
  connect(window, &QWindow::visibleChanged, window, [window](bool visible) {
    if (visible) return;
    window->releaseResources();
    // Its native window and drawing surface go too once the hide has been handled; showing
    // it again creates them anew. Freed memory goes back to the system rather than waiting
    // in the allocator's pools for a window that may not come back today.
    QMetaObject::invokeMethod(
        window,
        [window] {
          if (window->isVisible()) return;
          window->destroy();
          ::malloc_trim(0);
        },
        Qt::QueuedConnection);
  });
  return window;
}

bool TavroApp::start() {
  coverWatch_ = new CoverWatch(this);
  engine_ = new QQmlEngine(this);
  EngineSetup::prepare(*engine_);
  interceptor_ = std::make_unique<LocalOnlyInterceptor>();
  engine_->addUrlInterceptor(interceptor_.get());
  if (!createMainWindow()) return false;

  tray_ = new Tray(core_, this);
  connect(tray_, &Tray::panelToggled, this, &TavroApp::togglePanel);
  connect(tray_, &Tray::mainWindowRequested, this, &TavroApp::showMainWindow);
  connect(tray_, &Tray::quitRequested, &core_, &CoreBridge::quit);

  // Grants are given outside the app: coming back to it is the moment to read them again.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) core_.refreshPermissions();
          });

  Q_EMIT trayAvailabilityChecked(Tray::available());
  showMainWindow();
  return true;
}

bool TavroApp::createMainWindow() {
  QQuickWindow* window = load(QStringLiteral("Main.qml"));
  if (window == nullptr) return false;
  main_ = window;
  window->installEventFilter(this);
  if (mainGeometry_.isValid()) window->setGeometry(mainGeometry_);
  // Closed to the tray, the window goes whole: its pages and their items, its bindings to
  // the live state and the drawing buffer the software renderer keeps for it (the size of
  // the window, freed only with the window) would otherwise be held, and kept busy, all day
  // for a window that may not open again. Opening it builds it anew, in well under the
  // launch's time, on the Record page as a new window starts.
  connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
    if (visible) return;
    QMetaObject::invokeMethod(
        this,
        [this, closed = QPointer<QQuickWindow>(window)] {
          if (closed == nullptr || closed->isVisible()) return;
          mainGeometry_ = closed->geometry();
          if (main_ == closed) main_ = nullptr;
          connect(closed, &QObject::destroyed, this, [] { ::malloc_trim(0); });
          closed->deleteLater();
        },
        Qt::QueuedConnection);
  });
  return true;
}

bool TavroApp::eventFilter(QObject* watched, QEvent* event) {
  // Before the window decides what closing means (hide, or minimize while recording
  // without a tray), it learns whether there is a tray now.
  if (watched == main_ && event->type() == QEvent::Close) {
    Q_EMIT trayAvailabilityChecked(Tray::available());
  }
  return QObject::eventFilter(watched, event);
}

void TavroApp::showMainWindow() {
  if (panel_ != nullptr) panel_->hide();
  if (main_ == nullptr && !createMainWindow()) return;
  WindowActivation::bringForward(main_);
}

void TavroApp::openSettings() {
  if (panel_ != nullptr) panel_->hide();
  if (settings_ == nullptr) settings_ = load(QStringLiteral("SettingsWindow.qml"));
  WindowActivation::bringForward(settings_);
}

void TavroApp::togglePanel() {
  if (panel_ != nullptr && panel_->isVisible()) {
    panel_->hide();
    return;
  }
  showPanel();
}

void TavroApp::showPanel() {
  if (panel_ == nullptr) {
    panel_ = load(QStringLiteral("TrayPanel.qml"));
    if (panel_ == nullptr) return;
    // Its height follows the questions it shows: keep it by the icon and on screen.
    connect(panel_, &QWindow::heightChanged, this, [this] {
      if (panel_->isVisible()) placePanel();
    });
  }
  const QRect icon = tray_ != nullptr ? tray_->iconGeometry() : QRect();
  const QPoint cursor = QCursor::pos();
  QScreen* screen = QGuiApplication::screenAt(icon.isValid() ? icon.center() : cursor);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  panel_->setScreen(screen);
  panelAnchor_ = {icon, cursor};
  placePanel();
  WindowActivation::bringForward(panel_);
}

void TavroApp::placePanel() {
  if (panel_ == nullptr || panel_->screen() == nullptr) return;
  const QSize size(std::max(1, panel_->width()), std::max(1, panel_->height()));
  panel_->setPosition(PanelPlacement::place(panelAnchor_.first, panelAnchor_.second,
                                            panel_->screen()->availableGeometry(), size));
}

}  // namespace tavro
