#pragma once

#include <QtQml/qqml.h>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace tavro {

// The user's own preferences (not the database's settings), as the QML singleton
// `Preferences`: one object for the whole process, so every window shows the same value
// and sees another window's change at once. Stored in the XDG config folder
// (tavro/preferences.conf); a change is written at once.
class Preferences : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // "tavro.integrations.git", on unless switched off.
  Q_PROPERTY(bool integrationsGit READ integrationsGit WRITE setIntegrationsGit NOTIFY
                 integrationsGitChanged)
  // "tavro.integrations.calendar", off unless switched on.
  Q_PROPERTY(bool integrationsCalendar READ integrationsCalendar WRITE setIntegrationsCalendar
                 NOTIFY integrationsCalendarChanged)
 public:
  // Preferences kept in the file at `path`.
  explicit Preferences(const QString& path, QObject* parent = nullptr);
  ~Preferences() override;

  // The process's preferences in the user's config folder, made on first use, unless
  // setInstance gave others first (tests); owned by C++, never by an engine.
  static void setInstance(Preferences* prefs);
  static Preferences* instance();
  static Preferences* create(QQmlEngine* qml, QJSEngine* js);

  bool integrationsGit() const;
  void setIntegrationsGit(bool on);
  bool integrationsCalendar() const;
  void setIntegrationsCalendar(bool on);

  // Any key: its stored value, or `fallback` when none is stored.
  Q_INVOKABLE QVariant value(const QString& key, const QVariant& fallback = {}) const;
  // Stores and announces a change (valueChanged, and the property's own signal).
  Q_INVOKABLE void setValue(const QString& key, const QVariant& value);

 Q_SIGNALS:
  void valueChanged(const QString& key);
  void integrationsGitChanged();
  void integrationsCalendarChanged();

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace tavro
