/*
 * Paints the tray icon into transparent square images. The symbol's SVG is read from resources,
 * recoloured by plain text replacement and rendered over the whole square. When questions are
 * pending, a badge is then cut out and drawn in the lower right corner. icon() paints each of six
 * sizes this way and gathers them into one QIcon.
 */
#include "app/TrayIconPainter.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "design/Symbols.h"
#include "design/Theme.h"

namespace tavro::TrayIconPainter {

namespace {

// The symbol's SVG drawn in one colour (the icons draw in currentColor).
void drawSymbol(QPainter& p, const QString& name, const QColor& color, const QRectF& box) {
  QFile file(Symbols::resource(name));
  // A symbol file that cannot be opened leaves that area empty; the badge is still drawn.
  if (!file.open(QIODevice::ReadOnly)) return;
  QByteArray svg = file.readAll();
  // Every currentColor becomes a "#rrggbb" string, so the whole symbol renders in that one colour.
  svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
  QSvgRenderer renderer(svg);
  renderer.render(&p, box);
}

}  // namespace

QImage paint(bool recording, int pending, const QColor& glyph, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);

  const QColor accent = Theme::token(Theme::Token::accent, false);
  drawSymbol(p, recording ? QStringLiteral("record.circle.fill") : QStringLiteral("circle.dotted"),
             recording ? accent : glyph, QRectF(0, 0, size, size));

  // Counts above 50 show as 50; zero or negative counts draw no badge.
  const int n = std::min(pending, 50);
  if (n > 0) {
    // Two digits need a wider disc; it stays inside the icon's lower right corner.
    const QString text = QString::number(n);
    const qreal h = size * 0.56;
    // At size 32, h is 17.92: a single digit gets a 17.92 square disc, while "12" gets a disc
    // 23.04 wide.
    const qreal w = text.size() > 1 ? size * 0.72 : h;
    const QRectF disc(size - w, size - h, w, h);
    p.setPen(Qt::NoPen);
    // A transparent ring keeps the disc apart from the red record symbol behind it.
    const qreal ring = std::max(1.0, size / 16.0);
    const QRectF cut = disc.adjusted(-ring, -ring, ring, ring);
    // Clear mode erases pixels under the slightly larger rounded rect, leaving a transparent ring
    // at least one pixel wide.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRoundedRect(cut, cut.height() / 2, cut.height() / 2);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(accent);
    p.drawRoundedRect(disc, h / 2, h / 2);
    QFont font;
    font.setBold(true);
    // At size 16, h is 8.96 and h * 0.78 truncates to 6, which is also the floor.
    font.setPixelSize(std::max(6, static_cast<int>(h * 0.78)));
    p.setFont(font);
    p.setPen(Theme::token(Theme::Token::onAccent, false));
    p.drawText(disc, Qt::AlignCenter, text);
  }
  p.end();
  return image;
}

QIcon icon(bool recording, int pending, const QColor& glyph) {
  QIcon out;
  for (int size : {16, 22, 24, 32, 48, 64}) {
    out.addPixmap(QPixmap::fromImage(paint(recording, pending, glyph, size)));
  }
  return out;
}

}  // namespace tavro::TrayIconPainter
