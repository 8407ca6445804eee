#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace tavro {

// The few rules of the settings-side pages that are more than a binding, for QML as
// `PageRules`.
class PageRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  // The network log's rows: entries completed after `clearedBeforeMs`, newest first; entries
  // with the same time keep the order in which they were recorded.
  Q_INVOKABLE [[nodiscard]] QVariantList visibleRequests(const QVariantList& log,
                                                         qint64 clearedBeforeMs) const;
  // "1 block updated", "0 blocks updated", "2 blocks updated".
  Q_INVOKABLE [[nodiscard]] QString blocksUpdated(int count) const;
  // Whether a key sent to `url` would cross the network unencrypted: plain http to a host
  // that is not this computer.
  Q_INVOKABLE [[nodiscard]] bool exposesKey(const QString& url) const;
  // The host of `url`, for the words around it; empty when there is none.
  Q_INVOKABLE [[nodiscard]] QString hostOf(const QString& url) const;
};

}  // namespace tavro
