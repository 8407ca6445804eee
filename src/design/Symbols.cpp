/*
 * Maps the views' symbol names to resource paths of bundled SVG files. The lookup table is built
 * once on first use and is then read-only. An unknown name gives an empty string, which Icon takes
 * to mean nothing to draw.
 */
#include "design/Symbols.h"

#include <QHash>

namespace tavro::Symbols {

namespace {

// Symbol name -> icon file under icons/ (a "-filled" suffix marks the filled variant).
// Numbered badges ("3.circle.fill") are drawn by NumberBadge, not mapped here.
const QHash<QString, QString>& table() {
  // A function-local static, so the table is built on the first call and that initialisation is
  // thread-safe under C++11. To add a symbol, add an entry here and put the matching file under
  // the icons resource. A name that maps to a missing file yields a path that then fails to open
  // in Icon, so the icon stays invalid.
  static const QHash<QString, QString> map = {
      // sidebar and settings tabs
      {QStringLiteral("record.circle"), QStringLiteral("circle-dot")},
      {QStringLiteral("chart.bar.xaxis"), QStringLiteral("chart-bar")},
      {QStringLiteral("person.2"), QStringLiteral("users")},
      {QStringLiteral("doc.text"), QStringLiteral("file-text")},
      {QStringLiteral("chart.pie"), QStringLiteral("chart-pie")},
      {QStringLiteral("text.alignleft"), QStringLiteral("align-left")},
      {QStringLiteral("cpu"), QStringLiteral("cpu")},
      {QStringLiteral("puzzlepiece"), QStringLiteral("puzzle")},
      {QStringLiteral("network"), QStringLiteral("network")},
      {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("history")},
      {QStringLiteral("gearshape"), QStringLiteral("settings")},
      // toolbar, record page, tray
      {QStringLiteral("wifi"), QStringLiteral("wifi")},
      {QStringLiteral("wifi.slash"), QStringLiteral("wifi-off")},
      {QStringLiteral("sparkles"), QStringLiteral("sparkles")},
      {QStringLiteral("desktopcomputer"), QStringLiteral("device-desktop")},
      {QStringLiteral("record.circle.fill"), QStringLiteral("circle-dot-filled")},
      {QStringLiteral("circle.dotted"), QStringLiteral("circle-dotted")},
      {QStringLiteral("stop.fill"), QStringLiteral("player-stop-filled")},
      // window shell and tray panel
      {QStringLiteral("sidebar.left"), QStringLiteral("layout-sidebar")},
      {QStringLiteral("line.3.horizontal"), QStringLiteral("menu-2")},
      {QStringLiteral("chevron.up.chevron.down"), QStringLiteral("selector")},
      // pages
      {QStringLiteral("plus"), QStringLiteral("plus")},
      {QStringLiteral("ellipsis.circle"), QStringLiteral("dots-circle-horizontal")},
      {QStringLiteral("trash"), QStringLiteral("trash")},
  };
  return map;
}

}  // namespace

QString resource(const QString& name) {
  const auto it = table().constFind(name);
  if (it == table().constEnd()) return {};
  // For example, "wifi.slash" becomes ":/icons/wifi-off.svg".
  return QStringLiteral(":/icons/") + it.value() + QStringLiteral(".svg");
}

}  // namespace tavro::Symbols
