/*
 * Brings a window forward through Qt's own calls. On the xcb platform it also sends the window
 * manager a _NET_ACTIVE_WINDOW client message over Qt's connection, addressed to the root window
 * and naming the window. If the X11 interface, the setup or the atom reply is missing, that
 * message is silently skipped.
 */
#include "app/WindowActivation.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstring>

namespace tavro::WindowActivation {

namespace {

// The source indication of a pager or taskbar: "the user asked for this window".
constexpr uint32_t kSourcePager = 2;

void requestActiveWindow(QWindow* window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* conn = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(conn);
  if (setup == nullptr) return;
  const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;

  const char name[] = "_NET_ACTIVE_WINDOW";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, sizeof(name) - 1, name), nullptr);
  if (atom == nullptr) return;

  xcb_client_message_event_t event;
  std::memset(&event, 0, sizeof(event));
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window->winId());
  event.type = atom->atom;
  event.data.data32[0] = kSourcePager;
  event.data.data32[1] = XCB_CURRENT_TIME;
  // Zero says the requester has no window of its own currently active.
  event.data.data32[2] = 0;
  free(atom);
  // Sent to the root window with the substructure masks, so that the window manager, which listens
  // there, receives it.
  xcb_send_event(conn, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(conn);
}

}  // namespace

void bringForward(QWindow* window) {
  if (window == nullptr) return;
  // Out of the minimized state, keeping a maximized one.
  window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->requestActivate();
  // Other platforms get only Qt's own requests.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) requestActiveWindow(window);
}

}  // namespace tavro::WindowActivation
