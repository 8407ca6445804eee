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

}  // namespace tavro
