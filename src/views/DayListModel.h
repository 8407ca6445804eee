#pragma once

#include <QtQml/qqml.h>
#include <QAbstractListModel>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

namespace tavro {

// The History page's days: the day cells [{date, activeMs}] it is given that have active
// time, newest first, each with the level of its heat square. Roles: `date` (text,
// "yyyy-MM-dd"), `activeMs` and `level` (1 to 4: the day's share of the busiest listed day
// in rounded quarters, at least 1, so the busiest day is always 4).
class DayListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList calendar READ calendar WRITE setCalendar NOTIFY calendarChanged)
  Q_PROPERTY(int count READ count NOTIFY calendarChanged)
 public:
  enum Role { DateRole = Qt::UserRole + 1, ActiveMsRole, LevelRole };

  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] QVariantList calendar() const { return calendar_; }
  void setCalendar(const QVariantList& calendar);
  [[nodiscard]] int count() const { return static_cast<int>(days_.size()); }

  // One listed day as {date, activeMs, level}; empty outside the list.
  Q_INVOKABLE [[nodiscard]] QVariantMap get(int row) const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void calendarChanged();

 private:
  struct Day {
    QString date;
    qint64 activeMs = 0;
    int level = 1;
  };

  QVariantList calendar_;
  std::vector<Day> days_;
};

}  // namespace tavro
