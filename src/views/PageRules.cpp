/*
 * Carries out the PageRules helpers that QML calls: it filters and orders the network log, words
 * the count of updated blocks, reads a URL's host and judges whether plain http would carry a key
 * off this computer. Each call works on its arguments alone, with no shared state.
 */
#include "PageRules.h"

#include <QHostAddress>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>

namespace tavro {

QVariantList PageRules::visibleRequests(const QVariantList& log, qint64 clearedBeforeMs) const {
  QVariantList rows;
  for (const QVariant& entry : log) {
    if (entry.toMap().value(QStringLiteral("tsMs")).toLongLong() > clearedBeforeMs)
      rows.push_back(entry);
  }
  // stable_sort keeps entries with equal tsMs in log order; a plain sort could swap them.
  std::stable_sort(rows.begin(), rows.end(), [](const QVariant& a, const QVariant& b) {
    return a.toMap().value(QStringLiteral("tsMs")).toLongLong() >
           b.toMap().value(QStringLiteral("tsMs")).toLongLong();
  });
  return rows;
}

QString PageRules::blocksUpdated(int count) const {
  return QString::number(count) +
         (count == 1 ? QStringLiteral(" block updated") : QStringLiteral(" blocks updated"));
}

QString PageRules::hostOf(const QString& url) const {
  return QUrl(url.trimmed(), QUrl::StrictMode).host();
}

bool PageRules::exposesKey(const QString& url) const {
  const QUrl parsed(url.trimmed(), QUrl::StrictMode);
  if (!parsed.isValid() || parsed.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
    return false;
  const QString host = parsed.host();
  if (host.isEmpty()) return false;
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
      host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive)) {
    return false;
  }
  const QHostAddress address(host);
  return address.isNull() || !address.isLoopback();
}

}  // namespace tavro
