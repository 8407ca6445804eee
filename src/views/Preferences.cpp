#include "Preferences.h"

#include <QQmlEngine>
#include <QStandardPaths>

namespace tavro {

namespace {

const QString kGit = QStringLiteral("tavro.integrations.git");
const QString kCalendar = QStringLiteral("tavro.integrations.calendar");

}  // namespace

Preferences::Preferences(const QString& path, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

Preferences::~Preferences() = default;

namespace {
Preferences* installed = nullptr;
}  // namespace

void Preferences::setInstance(Preferences* prefs) { installed = prefs; }

Preferences* Preferences::instance() {
  if (installed == nullptr) {
    installed =
        new Preferences(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/tavro/preferences.conf"));
  }
  return installed;
}

Preferences* Preferences::create(QQmlEngine*, QJSEngine*) {
  Preferences* prefs = instance();
  QJSEngine::setObjectOwnership(prefs, QJSEngine::CppOwnership);
  return prefs;
}

bool Preferences::integrationsGit() const { return value(kGit, true).toBool(); }

void Preferences::setIntegrationsGit(bool on) { setValue(kGit, on); }

bool Preferences::integrationsCalendar() const { return value(kCalendar, false).toBool(); }

void Preferences::setIntegrationsCalendar(bool on) { setValue(kCalendar, on); }

QVariant Preferences::value(const QString& key, const QVariant& fallback) const {
  return settings_->value(key, fallback);
}

void Preferences::setValue(const QString& key, const QVariant& value) {
  if (settings_->contains(key) && settings_->value(key) == value) return;
  settings_->setValue(key, value);
  settings_->sync();
  Q_EMIT valueChanged(key);
  if (key == kGit) Q_EMIT integrationsGitChanged();
  if (key == kCalendar) Q_EMIT integrationsCalendarChanged();
}

}  // namespace tavro
