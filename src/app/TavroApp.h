#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <memory>
#include <utility>

class QQmlAbstractUrlInterceptor;
class QQmlEngine;

namespace tavro {

class CoreBridge;
class CoverWatch;
class Tray;

// The interface of the running app: the main window "Tavro", the settings window, the tray
// icon and the panel it opens, all drawn by one QML engine over the one bridge `Core`.
// Closing a window never quits: quitting goes through `CoreBridge::quit`.
//
// On this desktop the menu-bar extra of the design is the tray icon with its frameless
// panel; where no tray is shown, the main window's recording control does everything and
// a launch of the app brings the window back.
class TavroApp : public QObject {
  Q_OBJECT
 public:
  explicit TavroApp(CoreBridge& core, QObject* parent = nullptr);
  ~TavroApp() override;

  // Loads the main window and shows it, and puts up the tray icon; false when the main
  // window could not be created.
  bool start();

  QQmlEngine* engine() const { return engine_; }
  QQuickWindow* mainWindow() const { return main_; }
  QQuickWindow* settingsWindow() const { return settings_; }
  QQuickWindow* panel() const { return panel_; }
  Tray* tray() const { return tray_; }

 Q_SIGNALS:
  // Whether the desktop shows tray icons, checked at start and whenever the main window is
  // about to close (a tray can appear or go while the app runs).
  void trayAvailabilityChecked(bool available);

 public Q_SLOTS:
  // Raised and focused, also from the background (the tray, a second launch).
  void showMainWindow();
  void openSettings();
  // Opens the panel by the tray icon, or closes it when it is open.
  void togglePanel();
  // Opens the panel (by the tray icon, else by the pointer) and gives it the keyboard.
  void showPanel();

 private:
  QQuickWindow* load(const QString& file);
  bool createMainWindow();
  void placePanel();
  bool eventFilter(QObject* watched, QEvent* event) override;

  CoreBridge& core_;
  QQmlEngine* engine_ = nullptr;
  QPointer<QQuickWindow> main_;
  QPointer<QQuickWindow> settings_;
  QPointer<QQuickWindow> panel_;
  Tray* tray_ = nullptr;
  CoverWatch* coverWatch_ = nullptr;
  std::unique_ptr<QQmlAbstractUrlInterceptor> interceptor_;
  // Where the main window was when it last closed, for the next one.
  QRect mainGeometry_;
  // Where the panel was last asked for: the icon's geometry and the pointer.
  std::pair<QRect, QPoint> panelAnchor_;
};

}  // namespace tavro
