/*
 * Paints a capsule track with coloured stretches for the values. Every setter emits changed(), and
 * the constructor connects that signal to update(), so any property change schedules a repaint.
 * setValues and setColors emit even when the list is equal to the old one. paint() and QML both
 * read their widths from segmentWidths().
 */
#include "design/ShareBar.h"

#include <QPainter>
#include <QPainterPath>

namespace tavro {

ShareBar::ShareBar(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitHeight(8);
  connect(this, &ShareBar::changed, this, [this] { update(); });
}

void ShareBar::setValues(const QVariantList& values) {
  values_ = values;
  Q_EMIT changed();
}

void ShareBar::setColors(const QVariantList& colors) {
  colors_ = colors;
  Q_EMIT changed();
}

void ShareBar::setTotal(double total) {
  if (total == total_) return;
  total_ = total;
  Q_EMIT changed();
}

void ShareBar::setTrack(const QColor& track) {
  if (track == track_) return;
  track_ = track;
  Q_EMIT changed();
}

double ShareBar::share(double ms, double total) {
  // share(500, 2000) is 0.25. share(3000, 2000) clamps to 1 and share(-5, 2000) to 0. With total 0
  // the divisor is 1, so share(0.5, 0) is 0.5.
  const double t = total >= 1 ? total : 1.0;
  return std::max(0.0, std::min(ms / t, 1.0));
}

QVariantList ShareBar::segmentWidths() const {
  QVariantList widths;
  for (const QVariant& v : values_) widths.append(share(v.toDouble(), total_) * width());
  return widths;
}

void ShareBar::paint(QPainter* painter) {
  const QRectF bounds(0, 0, width(), height());
  const qreal radius = std::min(height(), width()) / 2;
  QPainterPath capsule;
  capsule.addRoundedRect(bounds, radius, radius);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->fillPath(capsule, track_);
  painter->setClipPath(capsule);
  qreal x = 0;
  const QVariantList widths = segmentWidths();
  // Stretches that start at or past the right edge are skipped. A stretch beyond the end of colors
  // is filled gray.
  for (qsizetype i = 0; i < widths.size() && x < width(); ++i) {
    const qreal w = widths[i].toDouble();
    // A zero share takes no space and does not move x.
    if (w <= 0) continue;
    const QColor color = i < colors_.size() ? colors_[i].value<QColor>() : QColor(Qt::gray);
    painter->fillRect(QRectF(x, 0, w, height()), color);
    x += w;
  }
}

}  // namespace tavro
