#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAction;
class QSystemTrayIcon;

namespace tavro {

class CoreBridge;

// The tray icon: shows whether recording is on and how many questions wait, opens the
// panel when clicked, and offers the main actions in its context menu for tray hosts that
// show only menus.
class Tray : public QObject {
  Q_OBJECT
 public:
  explicit Tray(CoreBridge& core, QObject* parent = nullptr);
  ~Tray() override;

  // Whether the desktop shows tray icons at all (asked each time: a tray can come and go).
  static bool available();
  // Where the icon is on screen; empty when the tray host does not say.
  QRect iconGeometry() const;
  QSystemTrayIcon* icon() const { return icon_; }

 Q_SIGNALS:
  // The icon was clicked: show or hide the panel.
  void panelToggled();
  void mainWindowRequested();
  void quitRequested();

 private:
  void repaint();
  // Also replaces the text of the icon's tip while it is on screen.
  void setToolTip(const QString& text);

  CoreBridge& core_;
  QSystemTrayIcon* icon_ = nullptr;
  QMenu menu_;
  QAction* recordAction_ = nullptr;
  QAction* storeNotice_ = nullptr;
  QAction* storeProblem_ = nullptr;
  // The last icon painted, so a state change that does not alter it sends nothing.
  int paintedKey_ = -1;
};

}  // namespace tavro
