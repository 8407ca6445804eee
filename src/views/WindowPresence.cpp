#include "WindowPresence.h"

#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

namespace tavro {

WindowPresenceAttached* WindowPresence::qmlAttachedProperties(QObject* object) {
  if (auto* window = qobject_cast<QWindow*>(object)) return forWindow(window);
  return new WindowPresenceAttached(object);
}

WindowPresenceAttached* WindowPresence::forWindow(QWindow* window) {
  // Only a window's own watcher is its direct child: an item's is its item's.
  auto* found = window->findChild<WindowPresenceAttached*>(QString(), Qt::FindDirectChildrenOnly);
  return found != nullptr ? found : new WindowPresenceAttached(window);
}

void WindowPresence::setCovered(QWindow* window, bool covered) {
  if (window != nullptr) forWindow(window)->setCovered(covered);
}

WindowPresenceAttached::WindowPresenceAttached(QObject* attachee) : QObject(attachee) {
  if (auto* window = qobject_cast<QWindow*>(attachee)) {
    window_ = window;
    window->installEventFilter(this);
    connect(window, &QWindow::visibilityChanged, this, &WindowPresenceAttached::update);
    update();
    return;
  }
  // Non-visual objects (a Timer, an Animation) follow the item they are declared in.
  QQuickItem* item = nullptr;
  for (QObject* o = attachee; o != nullptr && item == nullptr; o = o->parent()) {
    item = qobject_cast<QQuickItem*>(o);
    if (item == nullptr) {
      if (auto* w = qobject_cast<QWindow*>(o)) {
        follow(w);
        return;
      }
    }
  }
  if (item != nullptr) {
    connect(item, &QQuickItem::windowChanged, this, [this](QQuickWindow* w) { follow(w); });
    follow(item->window());
  }
}

void WindowPresenceAttached::follow(QWindow* window) {
  if (windowPresence_ != nullptr) disconnect(windowPresence_, nullptr, this, nullptr);
  windowPresence_ = nullptr;
  if (window != nullptr) windowPresence_ = WindowPresence::forWindow(window);
  if (windowPresence_ != nullptr) {
    connect(windowPresence_, &WindowPresenceAttached::onScreenChanged, this,
            &WindowPresenceAttached::update);
  }
  update();
}

void WindowPresenceAttached::setCovered(bool covered) {
  if (covered == covered_) return;
  covered_ = covered;
  update();
}

bool WindowPresenceAttached::eventFilter(QObject* watched, QEvent* event) {
  // Exposure (a window unmapped, shown on another desktop, mapped again) comes as an expose
  // event without a signal of its own.
  if (watched == window_ &&
      (event->type() == QEvent::Expose || event->type() == QEvent::Show ||
       event->type() == QEvent::Hide || event->type() == QEvent::WindowStateChange)) {
    // The window's own handling first: isExposed() changes inside it.
    QMetaObject::invokeMethod(this, &WindowPresenceAttached::update, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

void WindowPresenceAttached::update() {
  bool now = false;
  if (window_ != nullptr) {
    now = window_->isVisible() && window_->isExposed() &&
          !(window_->windowStates() & Qt::WindowMinimized) && !covered_;
  } else if (windowPresence_ != nullptr) {
    now = windowPresence_->onScreen();
  }
  if (now == onScreen_) return;
  onScreen_ = now;
  Q_EMIT onScreenChanged();
}

}  // namespace tavro
