/*
 * Draws one named symbol as SVG in a single colour. setName resolves the name through Symbols,
 * reads the file once and keeps its source. Each paint() swaps in the current colour and renders
 * the icon as a square centred in the item. The size only sets the implicit size, so the item may
 * still be laid out larger or smaller.
 */
#include "design/Icon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "design/Symbols.h"

namespace tavro {

Icon::Icon(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitSize(size_, size_);
}

void Icon::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  // Cleared first, so an unknown name or an unreadable file leaves svg_ empty: valid() turns false
  // and paint() draws nothing.
  svg_.clear();
  const QString path = Symbols::resource(name);
  if (!path.isEmpty()) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) svg_ = file.readAll();
  }
  update();
  Q_EMIT nameChanged();
}

void Icon::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
  Q_EMIT colorChanged();
}

void Icon::setSize(qreal size) {
  if (qFuzzyCompare(size, size_)) return;
  size_ = size;
  setImplicitSize(size, size);
  Q_EMIT sizeChanged();
}

void Icon::paint(QPainter* painter) {
  if (svg_.isEmpty()) return;
  // The icons draw in currentColor: tint by naming the colour in the source; the alpha
  // goes through the painter so translucent tokens stay translucent.
  QByteArray source = svg_;
  // HexRgb drops the alpha, which is why the alpha is applied through setOpacity below.
  source.replace("currentColor", color_.name(QColor::HexRgb).toLatin1());
  QSvgRenderer renderer(source);
  if (!renderer.isValid()) return;
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setOpacity(color_.alphaF());
  // For a 20 by 16 item, side is 16 and the icon is drawn at (2, 0), so it keeps its aspect ratio.
  const qreal side = std::min(width(), height());
  renderer.render(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

}  // namespace tavro
