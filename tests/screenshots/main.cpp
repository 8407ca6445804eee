// Renders one view into a PNG: tavro_screenshots VIEW.qml light|dark OUT.png
// The view is shown in a ThemedWindow forced to the appearance, sized to the view's own
// size (its width/height, else its implicit size), at the scale of QT_SCALE_FACTOR. Views
// that bind to `Core` see the fake core of the QML tests and set its state themselves.
#include <QtQml/qqmlextensionplugin.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtMath>
#include <cstdio>
#include <memory>

#include "FakeCoreBridge.h"
#include "design/EngineSetup.h"
#include "views/Preferences.h"

Q_IMPORT_QML_PLUGIN(TavroPlugin)
Q_IMPORT_QML_PLUGIN(Tavro_DesignPlugin)

namespace {

int fail(const QString& message) {
  std::fprintf(stderr, "tavro_screenshots: %s\n", qPrintable(message));
  return 1;
}

// Lets the window lay out and draw, then one more frame for what the first one moved.
void settle(QQuickWindow& window) {
  for (int i = 0; i < 2; ++i) {
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    window.update();
    loop.exec();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  const QStringList args = app.arguments();
  if (args.size() != 4) return fail(QStringLiteral("usage: VIEW.qml light|dark OUT.png"));

  // Pages read the core and the preferences: a fake core that each view fills with its
  // fixture data, preferences in a file of this run only, the appearance of the picture.
  tavro::FakeCoreBridge core;
  tavro::CoreBridge::setInstance(&core);
  core.setState(QStringLiteral("appearance"), args[2]);
  QTemporaryDir config;
  tavro::Preferences preferences(config.filePath(QStringLiteral("preferences.conf")));
  tavro::Preferences::setInstance(&preferences);

  QQmlEngine engine;
  tavro::EngineSetup::prepare(engine);
  QQmlComponent windowComponent(&engine,
                                QUrl(QStringLiteral("qrc:/Tavro/Design/ThemedWindow.qml")));
  std::unique_ptr<QObject> root(windowComponent.create());
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (window == nullptr) return fail(windowComponent.errorString());
  window->setProperty("appearance", args[2]);

  QQmlComponent viewComponent(&engine, QUrl::fromLocalFile(args[1]));
  std::unique_ptr<QObject> viewObject(viewComponent.create());
  auto* view = qobject_cast<QQuickItem*>(viewObject.get());
  if (view == nullptr) return fail(viewComponent.errorString());
  view->setParentItem(window->contentItem());

  // Layouts settle their implicit sizes over a few frames: size the window until it fits.
  window->show();
  QSize size;
  for (int round = 0; round < 5; ++round) {
    settle(*window);
    const qreal width = view->width() > 0 ? view->width() : view->implicitWidth();
    const qreal height = view->height() > 0 ? view->height() : view->implicitHeight();
    const QSize wanted(qCeil(width), qCeil(height));
    if (wanted == size) break;
    size = wanted;
    window->resize(size);
  }
  if (size.isEmpty()) return fail(QStringLiteral("the view has no size"));
  // A view that reaches its state in steps (a list scrolled once its rows are in) says so
  // with `busy` until it is there.
  QElapsedTimer waited;
  waited.start();
  while (view->property("busy").toBool() && waited.elapsed() < 5000) settle(*window);

  const QImage image = window->grabWindow();
  if (image.isNull() || !image.save(args[3]))
    return fail(QStringLiteral("cannot write ") + args[3]);
  return 0;
}
