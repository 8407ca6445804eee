#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tavro {

// Where the tray panel opens: beside the tray icon, on the side of it that faces the inside
// of the screen (below an icon in a top bar, above one in a bottom bar, to the right of one
// in a left-hand dock), centred on the icon and kept wholly inside the screen's available
// area. When the tray does not say where its icon is (StatusNotifierItem hosts keep that to
// themselves), the pointer, which has just clicked the icon, stands in for it.
namespace PanelPlacement {

// The panel's top-left corner. `icon` may be empty (unknown); `available` is the available
// area of the screen that holds the icon or the pointer.
QPoint place(const QRect& icon, const QPoint& cursor, const QRect& available, const QSize& panel);

}  // namespace PanelPlacement
}  // namespace tavro
