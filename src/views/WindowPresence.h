#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

class QQuickItem;
class QWindow;

namespace tavro {

class WindowPresenceAttached;

// Whether the user can see a window at all: shown, exposed, not minimized and not wholly
// covered by other windows. Read in QML as `WindowPresence.onScreen` by whatever keeps
// time (timers, animations, live data): what nobody can see is not redrawn.
class WindowPresence : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("WindowPresence is an attached object: read WindowPresence.onScreen")
  QML_ATTACHED(tavro::WindowPresenceAttached)
 public:
  static WindowPresenceAttached* qmlAttachedProperties(QObject* object);
  // The one object that watches `window`, made on first use.
  static WindowPresenceAttached* forWindow(QWindow* window);

  // The windowing system's word that `window` is wholly covered by other windows, or no
  // longer; Qt itself does not follow this.
  static void setCovered(QWindow* window, bool covered);
};

// The per-object side: a window's own object watches the window; an item's follows the
// window it is in.
class WindowPresenceAttached : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool onScreen READ onScreen NOTIFY onScreenChanged)
 public:
  explicit WindowPresenceAttached(QObject* attachee);

  [[nodiscard]] bool onScreen() const { return onScreen_; }
  void setCovered(bool covered);

 Q_SIGNALS:
  void onScreenChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow(QWindow* window);
  void update();

  QPointer<QWindow> window_;
  // Set on the window's own object; an item's object reads its window's.
  QPointer<WindowPresenceAttached> windowPresence_;
  bool covered_ = false;
  bool onScreen_ = false;
};

}  // namespace tavro
