#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

namespace tavro {

// The tray icon: a filled record symbol in the accent colour while recording, a dotted
// circle otherwise, and, while labelling questions wait, their number (at most 50) on an
// accent disc in the lower right corner. Tray hosts show the icon as given, so the badge
// is painted into it.
namespace TrayIconPainter {

// One size of the icon; `glyph` is the colour of the idle symbol (light on a dark panel).
QImage paint(bool recording, int pending, const QColor& glyph, int size);
// Every size a tray host may ask for.
QIcon icon(bool recording, int pending, const QColor& glyph);

}  // namespace TrayIconPainter
}  // namespace tavro
