#pragma once

#include <QtQml/qqml.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace tavro {

// The texts of the record page, the evidence views and the tray panel that take more than a
// binding to work out, as the QML singleton `ViewText`.
class ViewText : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using QObject::QObject;

  // " · just now" below a minute (and for a time in the future), else
  // " · updated Nm ago" in whole minutes, never hours.
  Q_INVOKABLE static QString agoSuffix(qint64 atMs, qint64 nowMs);
  // "1 frame still analyzing…", "N frames still analyzing…"; empty below 1.
  Q_INVOKABLE static QString pendingLine(qint64 pending);

  // A labelling question's chip and question, by its kind.
  Q_INVOKABLE static QString kindLabel(const QString& kind);
  Q_INVOKABLE static QString ask(const QString& kind, const QString& subject, qint64 totalMs);

  // The facts of a segment as evidence chips: its category, its project when it has a
  // non-empty one, and whether it is billable.
  Q_INVOKABLE static QStringList segmentChips(const QVariantMap& segment);
  // The text of the evidence header's chip for the evidence `ev` (null while loading) and
  // the segment's review mark; its tone is one of "ok", "accent" or "muted".
  Q_INVOKABLE static QString deciderText(const QVariant& ev, bool needsReview);
  Q_INVOKABLE static QString deciderTone(const QVariant& ev);

  // A summary's segments as the record page lists them: newest first, each entry
  // {key, segment, position, endMs} with its position in the summary's own order and the
  // end of the span its evidence covers (the next segment's start, or `toMs` for the last).
  Q_INVOKABLE static QVariantList segmentEntries(const QVariantList& segments, qint64 toMs);

  // The categories a segment can be moved to (all names) and the ones a question can be
  // answered with (the non-idle ones), in the order given.
  Q_INVOKABLE static QStringList categoryNames(const QVariantList& categories, bool withoutIdle);
  // The billable flag a segment gets when moved to `name`: the first category of that exact
  // name gives its default (never for idle time); with no such category, billable.
  Q_INVOKABLE static bool billableFor(const QVariantList& categories, const QString& name);
  // The summary with every segment starting at the segment's start moved to `name`.
  Q_INVOKABLE static QVariantMap reclassified(const QVariantMap& summary,
                                              const QVariantMap& segment, const QString& name,
                                              bool billable);
};

}  // namespace tavro
