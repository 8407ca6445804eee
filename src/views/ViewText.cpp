/*
 * Implements the ViewText helpers. These are pure functions that turn the maps QML passes in
 * (segments, categories, evidence, labelling questions) into display strings, chip lists and
 * patched copies, and they keep no state between calls. The two local helpers read a map entry as
 * text and title-case a kind that has no fixed label.
 */
#include "views/ViewText.h"

#include "core/UIFormat.h"

namespace tavro {

namespace {

// A missing key reads as an empty string.
QString text(const QVariantMap& map, const char* key) {
  return map.value(QLatin1String(key)).toString();
}

// Each word's first character in upper case and the rest in lower case; words are
// separated by blanks and line ends, which stay as they are.
QString capitalizeWords(const QString& s) {
  QString out;
  out.reserve(s.size());
  bool atWordStart = true;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    if (c.isSpace()) {
      out += c;
      atWordStart = true;
      continue;
    }
    // A character outside the BMP is one unit pair: case it as a whole.
    const qsizetype len = c.isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
    const QString ch = s.mid(i, len);
    out += atWordStart ? ch.toUpper() : ch.toLower();
    atWordStart = false;
    // Skips the low surrogate of a pair that is already cased; the loop's ++i then moves past it.
    i += len - 1;
  }
  return out;
}

}  // namespace

QString ViewText::agoSuffix(qint64 atMs, qint64 nowMs) {
  // A negative difference, meaning a time after now, falls under the one-minute case. For example,
  // 150000 ms gives 150000 / 60000 = 2, so the text reads "updated 2m ago".
  const qint64 d = nowMs - atMs;
  if (d < 60000) return QStringLiteral(" · just now");
  return QStringLiteral(" · updated %1m ago").arg(d / 60000);
}

QString ViewText::pendingLine(qint64 pending) {
  if (pending < 1) return {};
  return QStringLiteral("%1 frame%2 still analyzing…")
      .arg(pending)
      .arg(pending == 1 ? QString() : QStringLiteral("s"));
}

QString ViewText::kindLabel(const QString& kind) {
  if (kind == QLatin1String("domain")) return QStringLiteral("Website");
  if (kind == QLatin1String("repo")) return QStringLiteral("Repository");
  if (kind == QLatin1String("app")) return QStringLiteral("Application");
  // Any other kind is shown title-cased, so "file share" becomes "File Share".
  return capitalizeWords(kind);
}

QString ViewText::ask(const QString& kind, const QString& subject, qint64 totalMs) {
  // Only the domain question names the time spent; totalMs is ignored for every other kind.
  if (kind == QLatin1String("domain")) {
    return QStringLiteral("You've spent ") + QString::fromStdString(UIFormat::dur(totalMs)) +
           QStringLiteral(" on ") + subject + QStringLiteral(". What is it?");
  }
  if (kind == QLatin1String("repo"))
    return subject + QStringLiteral(". What are you working on here?");
  if (kind == QLatin1String("app")) return subject + QStringLiteral(". What do you use this for?");
  return subject + QStringLiteral(". What is this?");
}

QStringList ViewText::segmentChips(const QVariantMap& segment) {
  // The category chip always comes first, even when the category is empty.
  QStringList chips{QStringLiteral("category: ") + text(segment, "category")};
  const QString project = text(segment, "project");
  if (!project.isEmpty()) chips << QStringLiteral("project: ") + project;
  chips << (segment.value(QStringLiteral("billable")).toBool() ? QStringLiteral("billable")
                                                               : QStringLiteral("non-billable"));
  return chips;
}

QString ViewText::deciderText(const QVariant& ev, bool needsReview) {
  const QString decider = ev.toMap().value(QStringLiteral("decider")).toString();
  if (decider == QLatin1String("you")) return QStringLiteral("you confirmed");
  if (decider == QLatin1String("AI")) return QStringLiteral("AI");
  if (decider == QLatin1String("measured")) {
    return needsReview ? QStringLiteral("measured · review?") : QStringLiteral("measured");
  }
  // Any other decider shows an ellipsis, including null evidence, which reads as an empty map.
  return QStringLiteral("…");
}

QString ViewText::deciderTone(const QVariant& ev) {
  const QString decider = ev.toMap().value(QStringLiteral("decider")).toString();
  if (decider == QLatin1String("you")) return QStringLiteral("ok");
  if (decider == QLatin1String("AI")) return QStringLiteral("accent");
  return QStringLiteral("muted");
}

QVariantList ViewText::segmentEntries(const QVariantList& segments, qint64 toMs) {
  QVariantList out;
  out.reserve(segments.size());
  // Walks backwards so the newest segment comes first, while key and position keep the index in
  // the summary's order.
  for (qsizetype i = segments.size() - 1; i >= 0; --i) {
    const QVariantMap segment = segments.at(i).toMap();
    // Each end is the following segment's start. For segments starting at 0, 100 and 250 with toMs
    // 400, the ends are 100, 250 and 400.
    const qint64 endMs =
        i + 1 < segments.size()
            ? segments.at(i + 1).toMap().value(QStringLiteral("startMs")).toLongLong()
            : toMs;
    out.append(QVariantMap{{QStringLiteral("key"), i},
                           {QStringLiteral("segment"), segment},
                           {QStringLiteral("position"), i},
                           {QStringLiteral("endMs"), endMs}});
  }
  return out;
}

QStringList ViewText::categoryNames(const QVariantList& categories, bool withoutIdle) {
  QStringList names;
  for (const QVariant& c : categories) {
    const QVariantMap category = c.toMap();
    if (withoutIdle && category.value(QStringLiteral("isIdle")).toBool()) continue;
    names << text(category, "name");
  }
  return names;
}

bool ViewText::billableFor(const QVariantList& categories, const QString& name) {
  for (const QVariant& c : categories) {
    const QVariantMap category = c.toMap();
    if (text(category, "name") != name) continue;
    // Only the first category of that name decides; an idle one gives false even when its default
    // is billable.
    return category.value(QStringLiteral("billableDefault")).toBool() &&
           !category.value(QStringLiteral("isIdle")).toBool();
  }
  // When no name matches, including for an empty list, the default is billable.
  return true;
}

QVariantMap ViewText::reclassified(const QVariantMap& summary, const QVariantMap& segment,
                                   const QString& name, bool billable) {
  const QVariant start = segment.value(QStringLiteral("startMs"));
  QVariantList segments = summary.value(QStringLiteral("segments")).toList();
  for (QVariant& s : segments) {
    QVariantMap patched = s.toMap();
    // Matching is by start time, so every segment with that start is patched and loses its review
    // mark.
    if (patched.value(QStringLiteral("startMs")).toLongLong() != start.toLongLong()) continue;
    patched.insert(QStringLiteral("category"), name);
    patched.insert(QStringLiteral("billable"), billable);
    patched.insert(QStringLiteral("needsReview"), false);
    s = patched;
  }
  // The input summary stays as it was; the caller gets a copy with the new segment list.
  QVariantMap out = summary;
  out.insert(QStringLiteral("segments"), segments);
  return out;
}

}  // namespace tavro
