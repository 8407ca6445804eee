#include "app/PanelPlacement.h"

#include <algorithm>

namespace tavro::PanelPlacement {

namespace {
// Space between the icon (or pointer) and the panel, and between the panel and the edge.
constexpr int kGap = 4;
}  // namespace

QPoint place(const QRect& icon, const QPoint& cursor, const QRect& available, const QSize& panel) {
  const QRect anchor = icon.isValid() && !icon.isEmpty() ? icon : QRect(cursor, QSize(1, 1));
  const QPoint c = anchor.center();

  // The screen edge the anchor is nearest to decides the side the panel opens on.
  const int toTop = c.y() - available.top();
  const int toBottom = available.bottom() - c.y();
  const int toLeft = c.x() - available.left();
  const int toRight = available.right() - c.x();
  const int nearest = std::min({toTop, toBottom, toLeft, toRight});

  int x = c.x() - panel.width() / 2;
  int y = anchor.bottom() + 1 + kGap;
  if (nearest == toBottom && nearest != toTop) {
    y = anchor.top() - kGap - panel.height();
  } else if (nearest == toLeft && nearest != toTop) {
    x = anchor.right() + 1 + kGap;
    y = c.y() - panel.height() / 2;
  } else if (nearest == toRight && nearest != toTop) {
    x = anchor.left() - kGap - panel.width();
    y = c.y() - panel.height() / 2;
  }

  // Inside the available area, with the left and top edges winning for a panel that is
  // larger than the screen.
  x = std::max(available.left() + kGap, std::min(x, available.right() + 1 - kGap - panel.width()));
  y = std::max(available.top() + kGap, std::min(y, available.bottom() + 1 - kGap - panel.height()));
  return {x, y};
}

}  // namespace tavro::PanelPlacement
