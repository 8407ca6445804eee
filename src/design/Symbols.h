#pragma once

#include <QString>

namespace tavro {

// The symbol names the views use (SF Symbols names, as the product's designs give them)
// mapped to the bundled SVG icons (Tabler Icons, MIT; icons/). The one place a symbol
// name is turned into a drawing.
namespace Symbols {

// The resource path of the symbol's SVG, or empty for a name without an icon.
QString resource(const QString& name);

}  // namespace Symbols
}  // namespace tavro
