#include "design/Format.h"

#include <QStringList>

#include "core/UIFormat.h"

namespace tavro {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

QString Format::elapsed(qint64 ms) const { return q(UIFormat::elapsed(ms)); }
QString Format::clock(qint64 ms) const { return q(UIFormat::clock(ms)); }
QString Format::dur(qint64 ms) const { return q(UIFormat::dur(ms)); }
QString Format::bytes(qint64 n) const { return q(UIFormat::bytes(n)); }
qint64 Format::startOfTodayMs() const { return UIFormat::startOfTodayMs(); }
qint64 Format::startOfYearMs() const { return UIFormat::startOfYearMs(); }

QString Format::requestPath(const QString& path) const {
  // Split at the first space into at most two non-empty parts: leading spaces do not count,
  // the rest is kept as it is (inner and further leading spaces included).
  qsizetype start = 0;
  while (start < path.size() && path.at(start) == u' ') ++start;
  const qsizetype space = path.indexOf(u' ', start);
  if (space < 0 || space + 1 >= path.size()) return path;
  static const QStringList methods = {QStringLiteral("GET"),    QStringLiteral("POST"),
                                      QStringLiteral("PUT"),    QStringLiteral("PATCH"),
                                      QStringLiteral("DELETE"), QStringLiteral("HEAD"),
                                      QStringLiteral("OPTIONS")};
  if (!methods.contains(path.mid(start, space - start).toUpper())) return path;
  return path.mid(space + 1);
}

QString Format::segmentTitle(const QString& title, const QString& category) const {
  if (!title.isEmpty()) return title;
  if (category.isEmpty()) return {};
  // The first character, not the first UTF-16 unit: a surrogate pair stays whole.
  const qsizetype first = category.at(0).isHighSurrogate() && category.size() > 1 ? 2 : 1;
  return category.left(first).toUpper() + category.mid(first);
}

QString Format::status(qint64 status) const {
  return status == 0 ? QStringLiteral("ERR") : QString::number(status);
}

QString Format::outside(const QString& text) const {
  // A right-to-left override in a window title would show "gnp.exe" as "exe.png", and an
  // embedding left open would reorder whatever the view writes after it: the explicit
  // controls go (all of them lie in the 16-bit range), the letters keep their own direction.
  QString kept;
  kept.reserve(text.size() + 2);
  bool rightToLeft = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    char32_t code = c.unicode();
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      code = QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    switch (QChar::direction(code)) {
      case QChar::DirLRE:
      case QChar::DirRLE:
      case QChar::DirLRO:
      case QChar::DirRLO:
      case QChar::DirPDF:
      case QChar::DirLRI:
      case QChar::DirRLI:
      case QChar::DirFSI:
      case QChar::DirPDI:
        continue;
      case QChar::DirR:
      case QChar::DirAL:
        rightToLeft = true;
        break;
      default:
        break;
    }
    kept += c;
  }
  if (!rightToLeft) return kept;
  // Right-to-left letters in one first-strong isolate: the name reads in its own direction
  // and neither moves the words the view puts around it nor aligns the line to the right.
  return QChar(0x2068) + kept + QChar(0x2069);
}

}  // namespace tavro
