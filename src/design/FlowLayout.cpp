/*
 * Lays its children out in wrapping rows, one pass at a time. Anything that can move a child calls
 * polish() to schedule a pass: a child added or removed, a child's size or visibility, the
 * layout's width, or the spacing. updatePolish then runs layout() once before the next frame, and
 * forceLayout() runs it at once. Each pass sets every visible child's position and then the
 * layout's implicit size.
 */
#include "design/FlowLayout.h"

#include <limits>

namespace tavro {

FlowLayout::FlowLayout(QQuickItem* parent) : QQuickItem(parent) {}

void FlowLayout::setSpacing(qreal spacing) {
  if (qFuzzyCompare(spacing, spacing_)) return;
  spacing_ = spacing;
  polish();
  Q_EMIT spacingChanged();
}

void FlowLayout::forceLayout() { layout(); }

void FlowLayout::updatePolish() { layout(); }

void FlowLayout::itemChange(ItemChange change, const ItemChangeData& data) {
  // Only added children get connections; a removed child needs nothing beyond the relayout below.
  if (change == ItemChildAddedChange) watch(data.item);
  if (change == ItemChildAddedChange || change == ItemChildRemovedChange) polish();
  QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // Rows break only against the width, so a change of height alone cannot move any child.
  if (newGeometry.width() != oldGeometry.width()) polish();
}

void FlowLayout::watch(QQuickItem* child) {
  const auto relayout = [this] { polish(); };
  connect(child, &QQuickItem::widthChanged, this, relayout);
  connect(child, &QQuickItem::heightChanged, this, relayout);
  connect(child, &QQuickItem::visibleChanged, this, relayout);
}

void FlowLayout::layout() {
  // The width it is given, or none when its width only follows its implicit width.
  const qreal bound = widthValid() ? width() : std::numeric_limits<qreal>::max();
  qreal x = 0, y = 0, rowHeight = 0, widest = 0;
  for (QQuickItem* child : childItems()) {
    // A Repeater is a child too, but only stands for the items it creates.
    if (!child->isVisible() || child->inherits("QQuickRepeater")) continue;
    const qreal w = child->width();
    const qreal h = child->height();
    // The x > 0 test keeps a row's first child on that row even when it is wider than the bound.
    // With bound 100, spacing 8 and widths 60 then 50, the first child leaves x at 68, and 68 + 50
    // > 100, so the second starts a new row.
    if (x > 0 && x + w > bound) {
      // x carries one spacing past the row's last child, so that spacing is taken off here.
      widest = std::max(widest, x - spacing_);
      y += rowHeight + spacing_;
      rowHeight = 0;
      x = 0;
    }
    child->setPosition(QPointF(x, y));
    rowHeight = std::max(rowHeight, h);
    x += w + spacing_;
  }
  widest = std::max(widest, x - spacing_);
  // With no visible child, x is 0 and x - spacing is at most 0, so widest stays 0 and the implicit
  // size is 0 by 0.
  setImplicitSize(std::min(widest, bound), y + rowHeight);
}

}  // namespace tavro
