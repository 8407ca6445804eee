/*
 * Turns a calendar list into the sorted, levelled rows of a list model: setCalendar builds the
 * whole row vector first and swaps it in inside one model reset, and the row accessors read that
 * vector.
 */
#include "DayListModel.h"

#include <algorithm>
#include <cmath>

namespace tavro {

void DayListModel::setCalendar(const QVariantList& calendar) {
  std::vector<Day> days;
  days.reserve(static_cast<std::size_t>(calendar.size()));
  for (const QVariant& entry : calendar) {
    const QVariantMap cell = entry.toMap();
    const qint64 ms = cell.value(QStringLiteral("activeMs")).toLongLong();
    if (ms >= 1) days.push_back({cell.value(QStringLiteral("date")).toString(), ms, 1});
  }
  // Dates are "yyyy-MM-dd", so text order is date order.
  std::stable_sort(days.begin(), days.end(),
                   [](const Day& a, const Day& b) { return a.date > b.date; });
  // Starting at 1 keeps the divisor positive when the list is empty.
  qint64 most = 1;
  for (const Day& d : days) most = std::max(most, d.activeMs);
  for (Day& d : days) {
    // Rounds the share to the nearest quarter: with the busiest day at 8h, a 3h day gives 1.5 +
    // 0.5, so 2, and a 10-minute day rounds to 0, raised to 1 by the clamp.
    const double level =
        std::floor(static_cast<double>(d.activeMs) / static_cast<double>(most) * 4.0 + 0.5);
    d.level = static_cast<int>(std::clamp(level, 1.0, 4.0));
  }
  beginResetModel();
  calendar_ = calendar;
  days_ = std::move(days);
  endResetModel();
  Q_EMIT calendarChanged();
}

QVariantMap DayListModel::get(int row) const {
  if (row < 0 || row >= count()) return {};
  const Day& d = days_[static_cast<std::size_t>(row)];
  return {{QStringLiteral("date"), d.date},
          {QStringLiteral("activeMs"), d.activeMs},
          {QStringLiteral("level"), d.level}};
}

int DayListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant DayListModel::data(const QModelIndex& index, int role) const {
  // A valid index never has a negative row, so only the upper bound needs checking.
  if (!index.isValid() || index.row() >= count()) return {};
  const Day& d = days_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case DateRole:
      return d.date;
    case ActiveMsRole:
      return d.activeMs;
    case LevelRole:
      return d.level;
    default:
      return {};
  }
}

QHash<int, QByteArray> DayListModel::roleNames() const {
  return {{DateRole, "date"}, {ActiveMsRole, "activeMs"}, {LevelRole, "level"}};
}

}  // namespace tavro
