#pragma once

#include <QtQml/qqml.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace tavro {

// The texts and field rules of the Clients & Projects page and its two forms, as the QML
// singleton `BillingText`. Numbers are written and read the same in every locale: a
// decimal point, no grouping.
class BillingText : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  // A rate as "%g" writes it: six significant digits, no trailing zeros, exponent form
  // from 1e6 on ("150.5", "1.23457e+06"); empty for null.
  Q_INVOKABLE static QString rateText(const QVariant& rate);
  // "150 USD/h"; empty when there is no rate.
  Q_INVOKABLE static QString rateLabel(const QVariant& rate, const QString& currency);
  // "0h" without recorded work, else "1.5h · 1.0h billable". `total` is {ms, billableMs}.
  Q_INVOKABLE static QString hoursLabel(const QVariant& total);
  // Keywords then repository paths, joined with ", "; empty when both are empty.
  Q_INVOKABLE static QString hintsSummary(const QVariantMap& hints);

  // Removes leading and trailing blanks, tabs and other space separators; line breaks stay.
  Q_INVOKABLE static QString trimmed(const QString& text);
  // The trimmed text upper-cased, or "USD" when that is empty.
  Q_INVOKABLE static QString normalizedCurrency(const QString& text);
  // The comma-separated items of `text`, each trimmed, empty ones dropped, in order.
  Q_INVOKABLE static QStringList parseList(const QString& text);

  // The rate a field holds: a finite number for a number text (an optional sign, digits
  // with an optional fraction and exponent, or hexadecimal notation), null for an empty
  // text and for anything else. Read the same in every locale.
  Q_INVOKABLE static QVariant readRate(const QString& text);
  // Why Save stays disabled for a rate text: empty when the text is empty or a rate.
  Q_INVOKABLE static QString rateProblem(const QString& text);
};

}  // namespace tavro
