/*
 * Formats and parses the billing page's rates, hours, currency and list fields. Numbers go through
 * std::to_chars for output and strtod_l in a process-wide C locale for input, so neither depends
 * on LC_NUMERIC; parseRate backs both readRate and rateProblem, and every field is first trimmed
 * of horizontal space only.
 */
#include "BillingText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace tavro {

namespace {

// Written like printf's "%g" in the C locale, whatever LC_NUMERIC the app was given.
QString general(double value) {
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
  if (result.ec != std::errc{}) return {};
  return QString::fromLatin1(buf, static_cast<qsizetype>(result.ptr - buf));
}

QString fixed1(double value) {
  // Fixed notation writes every integer digit: the largest double needs about 309 digits plus
  // ".0", which 400 bytes hold.
  char buf[400];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  if (result.ec != std::errc{}) return {};
  return QString::fromLatin1(buf, static_cast<qsizetype>(result.ptr - buf));
}

bool isHorizontalSpace(QChar c) {
  // Space separators (Zs) and tab only, so line breaks, which are not Zs, are kept.
  return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

locale_t cLocale() {
  // Created once and never freed; every parse reuses it.
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// The whole trimmed text as strtod reads it in the C locale; none when anything is left
// over, the text is empty or the number is not finite.
std::optional<double> parseRate(const QString& text) {
  const QByteArray bytes = BillingText::trimmed(text).toUtf8();
  if (bytes.isEmpty()) return std::nullopt;
  // strtod skips leading white space (line breaks included); the field must not.
  const auto first = static_cast<unsigned char>(bytes.front());
  // Covers tab through carriage return, so a text starting with a line break, which trimming
  // keeps, is refused rather than skipped.
  if (first == ' ' || (first >= '\t' && first <= '\r')) return std::nullopt;
  char* end = nullptr;
  const double value = strtod_l(bytes.constData(), &end, cLocale());
  // The whole text must be consumed: "150abc" stops at 'a' and is refused.
  if (end != bytes.constData() + bytes.size()) return std::nullopt;
  // "inf", "nan" and overflow such as "1e999" parse but are refused here.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

QString BillingText::rateText(const QVariant& rate) {
  if (rate.isNull() || !rate.isValid()) return {};
  return general(rate.toDouble());
}

QString BillingText::rateLabel(const QVariant& rate, const QString& currency) {
  if (rate.isNull() || !rate.isValid()) return {};
  return rateText(rate) + QLatin1Char(' ') + currency + QStringLiteral("/h");
}

QString BillingText::hoursLabel(const QVariant& total) {
  const QVariantMap map = total.toMap();
  const qint64 ms = map.value(QStringLiteral("ms")).toLongLong();
  // A missing map or key reads as 0 and lands here too.
  if (ms < 1) return QStringLiteral("0h");
  const qint64 billable = map.value(QStringLiteral("billableMs")).toLongLong();
  // Milliseconds to hours with one decimal: 5400000 ms writes "1.5".
  return fixed1(static_cast<double>(ms) / 3600000.0) + QStringLiteral("h \u00B7 ") +
         fixed1(static_cast<double>(billable) / 3600000.0) + QStringLiteral("h billable");
}

QString BillingText::hintsSummary(const QVariantMap& hints) {
  QStringList items = hints.value(QStringLiteral("keywords")).toStringList();
  items += hints.value(QStringLiteral("repoPaths")).toStringList();
  return items.join(QStringLiteral(", "));
}

QString BillingText::trimmed(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isHorizontalSpace(text.at(begin))) ++begin;
  while (end > begin && isHorizontalSpace(text.at(end - 1))) --end;
  return text.mid(begin, end - begin);
}

QString BillingText::normalizedCurrency(const QString& text) {
  const QString code = trimmed(text).toUpper();
  return code.isEmpty() ? QStringLiteral("USD") : code;
}

QStringList BillingText::parseList(const QString& text) {
  QStringList out;
  // SkipEmptyParts drops ",,", and the trim below drops a piece holding only blanks such as " ".
  for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString item = trimmed(piece);
    if (!item.isEmpty()) out.push_back(item);
  }
  return out;
}

QVariant BillingText::readRate(const QString& text) {
  const auto value = parseRate(text);
  return value ? QVariant(*value) : QVariant();
}

QString BillingText::rateProblem(const QString& text) {
  if (trimmed(text).isEmpty() || parseRate(text)) return {};
  return QStringLiteral("Enter the rate as a number, such as 150 or 150.50, or leave it empty.");
}

}  // namespace tavro
