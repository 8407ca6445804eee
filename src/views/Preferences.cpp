#include "Preferences.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QStandardPaths>

#include "CoreBridge.h"

namespace tavro {

namespace {

Preferences* installed = nullptr;

constexpr QLatin1StringView kGit{"tavro.integrations.git"};
constexpr QLatin1StringView kCalendar{"tavro.integrations.calendar"};

}  // namespace

Preferences::Preferences(const QString& path, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

Preferences::~Preferences() {
  if (installed == this) installed = nullptr;
}

QString Preferences::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/tavro/preferences.conf");
}

void Preferences::setInstance(Preferences* preferences) { installed = preferences; }

Preferences* Preferences::instance() {
  if (installed == nullptr) installed = new Preferences(defaultPath(), qApp);
  return installed;
}

Preferences* Preferences::create(QQmlEngine*, QJSEngine*) {
  Preferences* preferences = instance();
  QJSEngine::setObjectOwnership(preferences, QJSEngine::CppOwnership);
  return preferences;
}

QString Preferences::intentKey(QDate date) {
  // Built from the Gregorian fields by hand: a locale's calendar or digits must never move
  // a day's intent to another key.
  return QString::fromLatin1(kIntentPrefix) +
         QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString Preferences::todayKey() const {
  return intentKey(fixedDate_.value_or(QDate::currentDate()));
}

QVariant Preferences::value(const QString& key, const QVariant& fallback) const {
  return settings_->value(key, fallback);
}

void Preferences::setValue(const QString& key, const QVariant& value) { store(key, value); }

void Preferences::store(const QString& key, const QVariant& value, bool always) {
  const bool changed = !settings_->contains(key) || settings_->value(key) != value;
  if (!changed && !always) return;
  settings_->setValue(key, value);
  settings_->sync();
  if (!changed) return;
  // Every write comes through here, so a value set by its key still reaches the fields
  // bound to its property.
  Q_EMIT valueChanged(key);
  if (key == QLatin1String(kReferenceKey)) Q_EMIT referenceChanged();
  if (key == todayKey()) Q_EMIT intentChanged();
  if (key == kGit) Q_EMIT integrationsGitChanged();
  if (key == kCalendar) Q_EMIT integrationsCalendarChanged();
}

QString Preferences::reference() const {
  return value(QString::fromLatin1(kReferenceKey)).toString();
}

void Preferences::setReference(const QString& text) {
  if (text == reference()) return;
  store(QString::fromLatin1(kReferenceKey), text);
}

QString Preferences::intent() const { return value(todayKey()).toString(); }

// Stored even when empty or unchanged: an emptied field keeps its key, with no value.
void Preferences::setIntent(const QString& text) { store(todayKey(), text, true); }

bool Preferences::integrationsGit() const { return value(kGit, true).toBool(); }

void Preferences::setIntegrationsGit(bool on) { setValue(kGit, on); }

bool Preferences::integrationsCalendar() const { return value(kCalendar, false).toBool(); }

void Preferences::setIntegrationsCalendar(bool on) { setValue(kCalendar, on); }

CoreBridge* Preferences::core() const { return CoreBridge::instance(); }

void Preferences::watchCore() {
  CoreBridge* bridge = core();
  if (bridge == nullptr || bridge == watched_) return;
  if (watched_ != nullptr) disconnect(watched_, nullptr, this, nullptr);
  watched_ = bridge;
  // A save from either window changes what both show.
  connect(bridge, &CoreBridge::providerSettingsSaved, this, &Preferences::reloadProvider);
}

QString Preferences::profileRole() {
  if (!role_) {
    CoreBridge* bridge = core();
    role_ = bridge != nullptr ? bridge->profileRole() : QString();
  }
  return *role_;
}

void Preferences::setProfileRole(const QString& text) {
  CoreBridge* bridge = core();
  if (bridge == nullptr) return;
  const QString before = profileRole();
  // What the store holds afterwards: the text, or what it kept when it refused the write.
  role_ = bridge->setProfileRole(text) ? text : bridge->profileRole();
  if (*role_ != before) Q_EMIT profileRoleChanged();
}

QString Preferences::profileSummary() {
  if (!summary_) {
    CoreBridge* bridge = core();
    summary_ = bridge != nullptr ? bridge->profileSummary() : QString();
  }
  return *summary_;
}

void Preferences::setProfileSummary(const QString& text) {
  CoreBridge* bridge = core();
  if (bridge == nullptr) return;
  const QString before = profileSummary();
  summary_ = bridge->setProfileSummary(text) ? text : bridge->profileSummary();
  if (*summary_ != before) Q_EMIT profileSummaryChanged();
}

void Preferences::reloadProfile() {
  const std::optional<QString> role = role_;
  const std::optional<QString> summary = summary_;
  role_.reset();
  summary_.reset();
  if (profileRole() != role) Q_EMIT profileRoleChanged();
  if (profileSummary() != summary) Q_EMIT profileSummaryChanged();
}

QVariantMap Preferences::provider() {
  watchCore();
  if (!provider_) {
    CoreBridge* bridge = core();
    provider_ = bridge != nullptr ? bridge->providerSettings() : QVariantMap();
  }
  return *provider_;
}

void Preferences::reloadProvider() {
  watchCore();
  const std::optional<QVariantMap> before = provider_;
  provider_.reset();
  if (provider() != before) Q_EMIT providerChanged();
}

}  // namespace tavro
