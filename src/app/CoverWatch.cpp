/*
 * Hides redraw work for app windows that the X server reports as wholly covered or whose frames
 * are unmapped, and does nothing off X11. `watch` records a window and filters its Qt events. When
 * its native surface exists, `prepare` selects VisibilityNotify on it and StructureNotify on each
 * frame above it. The native filter then turns visibility, reparent and map events into a fresh
 * `update`. `update` reports covered to `WindowPresence` when the window is not viewable or is
 * fully obscured.
 */
#include "app/CoverWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "views/WindowPresence.h"

namespace tavro {

namespace {

// Null whenever the app is not on X11; every entry point checks it, so on other platforms nothing
// is selected or filtered.
xcb_connection_t* connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Adds to this connection's event selection on `window`; Qt's own selection, on the same
// connection, is read back and kept.
void selectMore(xcb_connection_t* conn, xcb_window_t window, uint32_t more) {
  // The server replaces a client's whole event mask on change, so this client's current mask is
  // read first and OR'd with `more`. For example, Qt's exposure bits plus VisibilityChange are
  // both kept.
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, window), nullptr);
  if (attributes == nullptr) return;
  const uint32_t mask = attributes->your_event_mask | more;
  const bool changed = mask != attributes->your_event_mask;
  free(attributes);
  if (changed) xcb_change_window_attributes(conn, window, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace

CoverWatch::CoverWatch(QObject* parent) : QObject(parent) {
  if (connection() != nullptr) QCoreApplication::instance()->installNativeEventFilter(this);
}

CoverWatch::~CoverWatch() {
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

void CoverWatch::watch(QWindow* window) {
  if (window == nullptr || connection() == nullptr) return;
  // Entries whose window was destroyed have a nulled QPointer and are dropped here before the new
  // one is added.
  std::erase_if(watched_, [](const Watched& w) { return w.window == nullptr; });
  watched_.push_back(Watched{window, 0, {}, false});
  window->installEventFilter(this);
  // Without a native handle there is no X id yet; the SurfaceCreated event in eventFilter calls
  // prepare later.
  if (window->handle() != nullptr) prepare(watched_.back());
}

bool CoverWatch::eventFilter(QObject* object, QEvent* event) {
  for (Watched& w : watched_) {
    if (w.window != object) continue;
    if (event->type() == QEvent::PlatformSurface) {
      const auto type = static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType();
      if (type == QPlatformSurfaceEvent::SurfaceCreated) {
        prepare(w);
      } else {
        // Once the surface goes, the old X id and frames are cleared so later events cannot match
        // them; update skips while id is 0.
        w = Watched{w.window, 0, {}, false};
      }
    } else if (event->type() == QEvent::Hide) {
      // A hidden window is Qt's own business; it is looked at again when mapped.
      w.obscured = false;
      WindowPresence::setCovered(w.window, false);
    }
  }
  // Events are only observed, never consumed.
  return QObject::eventFilter(object, event);
}

void CoverWatch::prepare(Watched& w) {
  xcb_connection_t* conn = connection();
  if (conn == nullptr || w.window == nullptr) return;
  w.id = static_cast<xcb_window_t>(w.window->winId());
  w.frames.clear();
  w.obscured = false;
  selectMore(conn, w.id, XCB_EVENT_MASK_VISIBILITY_CHANGE);
  followFrames(w);
  xcb_flush(conn);
}

void CoverWatch::followFrames(Watched& w) {
  xcb_connection_t* conn = connection();
  w.frames.clear();
  xcb_window_t current = w.id;
  // The walk is capped at 16 levels and stops at the root. Each ancestor below the root counts as
  // a frame.
  for (int depth = 0; depth < 16; ++depth) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(conn, xcb_query_tree(conn, current), nullptr);
    if (tree == nullptr) break;
    const xcb_window_t parent = tree->parent;
    const xcb_window_t root = tree->root;
    free(tree);
    if (parent == XCB_NONE || parent == root) break;
    selectMore(conn, parent, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    w.frames.push_back(parent);
    current = parent;
  }
}

void CoverWatch::update(Watched& w) {
  if (w.window == nullptr || !w.window->isVisible() || w.id == 0) return;
  xcb_connection_t* conn = connection();
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w.id), nullptr);
  if (attributes == nullptr) return;
  // Viewable means this window and all its ancestors are mapped, so an unmapped frame reads as not
  // viewable.
  const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  free(attributes);
  WindowPresence::setCovered(w.window, !viewable || w.obscured);
}

bool CoverWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The high bit only marks events sent by another client, so it is masked off to match the type
  // either way.
  switch (event->response_type & 0x7f) {
    case XCB_VISIBILITY_NOTIFY: {
      const auto* e = static_cast<const xcb_visibility_notify_event_t*>(message);
      for (Watched& w : watched_) {
        if (w.id != e->window) continue;
        // Only full obscuring counts; a partly covered window is still drawn.
        w.obscured = e->state == XCB_VISIBILITY_FULLY_OBSCURED;
        update(w);
      }
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto* e = static_cast<const xcb_reparent_notify_event_t*>(message);
      for (Watched& w : watched_) {
        if (w.id != e->window) continue;
        // A new parent means a new frame chain, so the frames are walked again before the state is
        // read.
        followFrames(w);
        update(w);
      }
      break;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
      // Both events begin with the window that was selected on and the one that changed.
      const auto* e = static_cast<const xcb_map_notify_event_t*>(message);
      for (Watched& w : watched_) {
        // StructureNotify on a frame reports the frame itself in `event`, so a frame's map change
        // or the window's own triggers a fresh read.
        const bool frame = std::find(w.frames.begin(), w.frames.end(), e->event) != w.frames.end();
        if (frame || e->window == w.id) update(w);
      }
      break;
    }
    default:
      break;
  }
  // Qt handles what it asked for itself; the rest it ignores.
  return false;
}

}  // namespace tavro
