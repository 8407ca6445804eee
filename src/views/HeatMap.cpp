/*
 * Lays a year out as week columns of seven day cells, each levelled by its active time against the
 * busiest calendar day; the string overload parses today and forwards.
 */
#include "HeatMap.h"

#include <QHash>
#include <QVariantMap>
#include <algorithm>

namespace tavro {

namespace {

constexpr int kMaxColumns = 60;

}  // namespace

QString HeatMap::today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

QVariantList HeatMap::columns(int year, const QVariantList& calendar, const QString& today) {
  return columns(year, calendar, QDate::fromString(today, QStringLiteral("yyyy-MM-dd")));
}

QVariantList HeatMap::columns(int year, const QVariantList& calendar, QDate today) {
  QHash<QString, qint64> byDate;
  qint64 most = 1;
  for (const QVariant& entry : calendar) {
    const QVariantMap cell = entry.toMap();
    const qint64 ms = cell.value(QStringLiteral("activeMs")).toLongLong();
    // A date listed twice keeps its last value.
    byDate.insert(cell.value(QStringLiteral("date")).toString(), ms);
    most = std::max(most, ms);
  }
  const auto maxV = static_cast<double>(most);

  const QDate start(year, 1, 1);
  const QDate end(year, 12, 31);
  if (!start.isValid() || !end.isValid()) return {};
  // Qt counts Monday as 1 and Sunday as 7; the first column starts on a Sunday.
  QDate cursor = start.addDays(-(start.dayOfWeek() % 7));

  QVariantList out;
  // The end check runs per column, so the last column is always finished with seven cells, those
  // after 31 December void.
  for (int c = 0; c < kMaxColumns && cursor <= end; ++c) {
    QVariantList cells;
    for (int r = 0; r < 7; ++r) {
      const bool inYear = cursor >= start && cursor <= end;
      // An unparsable today marks every cell as future, so all are void.
      const bool future = !today.isValid() || cursor > today;
      int level = 0;
      bool isVoid = !inYear || future;
      if (inYear && !future) {
        const auto found = byDate.constFind(cursor.toString(QStringLiteral("yyyy-MM-dd")));
        if (found != byDate.constEnd() && *found >= 1) {
          const double q = static_cast<double>(*found) / maxV;
          // Quarter bands of the busiest day: with 8h the most, 3h gives 0.375 and level 2.
          level = q <= 0.25 ? 1 : q <= 0.5 ? 2 : q <= 0.75 ? 3 : 4;
        }
      }
      cells.push_back(QVariantMap{
          {QStringLiteral("id"), QStringLiteral("%1-%2").arg(c).arg(r)},
          {QStringLiteral("level"), level},
          {QStringLiteral("isVoid"), isVoid},
      });
      cursor = cursor.addDays(1);
    }
    out.push_back(QVariantMap{{QStringLiteral("id"), c}, {QStringLiteral("cells"), cells}});
  }
  return out;
}

}  // namespace tavro
