#pragma once

#include <QtQml/qqml.h>
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace tavro {

// The Overview page's heat map as the QML singleton `HeatMap`: a year in week columns,
// Sunday to Saturday, each day ranked in quarters of the year's busiest day.
class HeatMap : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  // Today's local date as "yyyy-MM-dd" (Gregorian, ASCII digits).
  Q_INVOKABLE static QString today();

  // The columns of `year` ([{id, cells: [{id, level, isVoid}] x 7}], at most 60) from the
  // day cells [{date, activeMs}]. The first column starts on the Sunday on or before
  // 1 January. Days of the neighbouring years and days after `today` ("yyyy-MM-dd") are
  // void; a day of the year up to today is level 0 without active time, else 1 to 4 by
  // its share of the busiest day (up to a quarter: 1, up to a half: 2, up to three
  // quarters: 3, above: 4).
  Q_INVOKABLE static QVariantList columns(int year, const QVariantList& calendar,
                                          const QString& today);
  static QVariantList columns(int year, const QVariantList& calendar, QDate today);
};

}  // namespace tavro
