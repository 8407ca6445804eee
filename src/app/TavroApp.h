#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QQmlApplicationEngine;
class QQuickWindow;
class QSystemTrayIcon;
class QMenu;
class QAction;

namespace tavro {

class AppCoreBridge;

// The running application's shell: the QML engine with the main window "Tavro" and the
// tray icon with its menu, both over the one bridge to the core. Closing the window leaves
// it running in the tray.
class TavroApp : public QObject {
  Q_OBJECT
 public:
  explicit TavroApp(AppCoreBridge& bridge, QObject* parent = nullptr);
  ~TavroApp() override;

  // Loads the main window; false when it could not be created.
  bool start();
  // Shows the main window, raised and focused (creating it again when it was destroyed).
  void showMainWindow();

 private:
  void createTrayIcon();
  void updateTrayMenu();

  AppCoreBridge& bridge_;
  QQmlApplicationEngine* engine_ = nullptr;
  QPointer<QQuickWindow> window_;
  QSystemTrayIcon* tray_ = nullptr;
  QMenu* trayMenu_ = nullptr;
  QAction* recordingAction_ = nullptr;
  QAction* storeNotice_ = nullptr;
  QAction* storeProblem_ = nullptr;
};

}  // namespace tavro
