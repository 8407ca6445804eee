#pragma once

#include <QtQml/qqml.h>
#include <QObject>
#include <QString>

namespace tavro {

// The display formatters for QML (`Format.dur(ms)`), plus the few text rules of the shared
// rows, so views stay bindings.
class Format : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  Q_INVOKABLE QString elapsed(qint64 ms) const;
  Q_INVOKABLE QString clock(qint64 ms) const;
  Q_INVOKABLE QString dur(qint64 ms) const;
  Q_INVOKABLE QString bytes(qint64 n) const;
  Q_INVOKABLE qint64 startOfTodayMs() const;
  Q_INVOKABLE qint64 startOfYearMs() const;

  // A request's path without a leading HTTP method word ("POST /v1/chat" -> "/v1/chat").
  Q_INVOKABLE QString requestPath(const QString& path) const;
  // A segment's title, or its category with the first letter upper-cased when untitled.
  Q_INVOKABLE QString segmentTitle(const QString& title, const QString& category) const;
  // "ERR" for a request without an HTTP reply, else the status code.
  Q_INVOKABLE QString status(qint64 status) const;

  // Text from outside (a name the user typed, a window title, a repository, words a model
  // wrote) as a view shows it: without bidirectional embeddings, overrides or isolates, and,
  // when it holds right-to-left letters, isolated from the text around it. For display only:
  // what the core is handed back is always the text as stored.
  Q_INVOKABLE QString outside(const QString& text) const;
};

}  // namespace tavro
