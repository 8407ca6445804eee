#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tavro {

class CoreBridge;

// The per-user values that pages in both windows show, in one object: QML's `Preferences`.
// Each value has its own change signal, so a field in the settings window follows an edit
// made in the main window (and the reverse) while it is not being edited itself.
// The day's intent, the reference sheet and the integration switches live in one QSettings
// file in the XDG config folder, written at once; the profile and the AI provider settings
// live in the database: here they are what `Core` publishes of them, and a change goes to
// `Core`, which writes it off the GUI thread.
class Preferences : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString reference READ reference WRITE setReference NOTIFY referenceChanged)
  // Today's intent; the key is worked out anew at every read and write.
  Q_PROPERTY(QString intent READ intent WRITE setIntent NOTIFY intentChanged)
  Q_PROPERTY(QString profileRole READ profileRole WRITE setProfileRole NOTIFY profileRoleChanged)
  Q_PROPERTY(QString profileSummary READ profileSummary WRITE setProfileSummary NOTIFY
                 profileSummaryChanged)
  // {mode, byokBaseUrl?, hasKey}: what is stored, never the key.
  Q_PROPERTY(QVariantMap provider READ provider NOTIFY providerChanged)
  // "tavro.integrations.git", on unless switched off.
  Q_PROPERTY(bool integrationsGit READ integrationsGit WRITE setIntegrationsGit NOTIFY
                 integrationsGitChanged)
  // "tavro.integrations.calendar", off unless switched on.
  Q_PROPERTY(bool integrationsCalendar READ integrationsCalendar WRITE setIntegrationsCalendar
                 NOTIFY integrationsCalendarChanged)

 public:
  static constexpr const char* kReferenceKey = "tavro.context.reference";
  static constexpr const char* kIntentPrefix = "tavro.context.intent.";

  // Values kept in the settings file at `path`.
  explicit Preferences(const QString& path, QObject* parent = nullptr);
  ~Preferences() override;

  // Where the app keeps them: $XDG_CONFIG_HOME/tavro/preferences.conf.
  static QString defaultPath();
  // The process's preferences, made on the default path on first use unless setInstance
  // gave others first (tests); owned by C++, never by an engine.
  static void setInstance(Preferences* preferences);
  static Preferences* instance();
  static Preferences* create(QQmlEngine* qml, QJSEngine* js);

  // The key of a day's intent: the prefix and the date as yyyy-MM-dd in the Gregorian
  // calendar with ASCII digits, whatever the locale.
  static QString intentKey(QDate date);
  Q_INVOKABLE [[nodiscard]] QString todayKey() const;

  [[nodiscard]] QString reference() const;
  void setReference(const QString& text);
  [[nodiscard]] QString intent() const;
  void setIntent(const QString& text);

  QString profileRole();
  void setProfileRole(const QString& text);
  QString profileSummary();
  void setProfileSummary(const QString& text);
  // Has the profile read again; what changed is announced when the answer comes.
  Q_INVOKABLE void reloadProfile();

  QVariantMap provider();
  // Has the stored provider settings read again, announced as for the profile.
  Q_INVOKABLE void reloadProvider();

  [[nodiscard]] bool integrationsGit() const;
  void setIntegrationsGit(bool on);
  [[nodiscard]] bool integrationsCalendar() const;
  void setIntegrationsCalendar(bool on);

  // Any key of the file: its stored value, or `fallback` when none is stored.
  Q_INVOKABLE [[nodiscard]] QVariant value(const QString& key, const QVariant& fallback = {}) const;
  // Stores and announces a change: valueChanged, and the named value's own signal.
  Q_INVOKABLE void setValue(const QString& key, const QVariant& value);

  // The date whose intent is read and written; today unless a test fixes one.
  void setDateForTests(std::optional<QDate> date) { fixedDate_ = date; }

 Q_SIGNALS:
  void referenceChanged();
  void intentChanged();
  void profileRoleChanged();
  void profileSummaryChanged();
  void providerChanged();
  void valueChanged(const QString& key);
  void integrationsGitChanged();
  void integrationsCalendarChanged();

 private:
  [[nodiscard]] CoreBridge* core() const;
  // The core, with its changes of the profile and provider settings passed on as ours.
  CoreBridge* watchCore();
  // Writes and flushes, then announces the change when the value differs from before (or
  // `always`, for a day's intent whose key must exist even when empty).
  void store(const QString& key, const QVariant& value, bool always = false);

  std::unique_ptr<QSettings> settings_;
  std::optional<QDate> fixedDate_;
  CoreBridge* watched_ = nullptr;
};

}  // namespace tavro
