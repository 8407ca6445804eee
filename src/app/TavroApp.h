#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;
class QSystemTrayIcon;
class QMenu;

namespace tavro {

class Store;

// The running application: owns the store, the QML engine with the main window "Tavro",
// and the tray icon. Closing the window leaves it running in the tray.
class TavroApp : public QObject {
  Q_OBJECT
 public:
  TavroApp(std::unique_ptr<Store> store, QObject* parent = nullptr);
  ~TavroApp() override;

  // Loads the main window; false when it could not be created.
  bool start();
  // Shows the main window, raised and focused (creating it again when it was destroyed).
  void showMainWindow();

 private:
  void createTrayIcon();

  std::unique_ptr<Store> store_;
  QQmlApplicationEngine* engine_ = nullptr;
  QPointer<QQuickWindow> window_;
  QSystemTrayIcon* tray_ = nullptr;
  QMenu* trayMenu_ = nullptr;
};

}  // namespace tavro
