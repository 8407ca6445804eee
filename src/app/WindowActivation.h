#pragma once

class QWindow;

namespace tavro {

// Brings a window to the front with the keyboard focus, also when the app is not the
// active one (after a click in the tray, or a second launch). Window managers refuse a
// plain focus request from a background app; on X11 the request goes to the window
// manager as _NET_ACTIVE_WINDOW with the source of a pager, which they honour.
namespace WindowActivation {

void bringForward(QWindow* window);

}  // namespace WindowActivation
}  // namespace tavro
