/*
 * Backs the Preferences singleton. Values in the settings file go through value and store, which
 * write, flush and emit the matching change signals. Profile and provider values are read from the
 * CoreBridge singleton and handed back to it, and watchCore forwards its change signals. One
 * process-wide instance is kept in `installed`: it is made lazily on the default path, cleared by
 * the destructor when it is the installed one, and handed to QML with C++ ownership.
 */
#include "Preferences.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QStandardPaths>

#include "CoreBridge.h"

namespace tavro {

namespace {

// The object that instance() and create() return; null until setInstance sets it or instance()
// first makes it.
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
  // Parented to qApp, so the application object deletes it at exit, and the destructor then clears
  // this pointer.
  if (installed == nullptr) installed = new Preferences(defaultPath(), qApp);
  return installed;
}

Preferences* Preferences::create(QQmlEngine*, QJSEngine*) {
  Preferences* preferences = instance();
  // CppOwnership keeps a JS engine from deleting the shared instance when it collects it, so any
  // engine that asks gets the same live object.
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
  // A missing key counts as changed even when the new value equals the default, so the first write
  // to a key always announces itself.
  const bool changed = !settings_->contains(key) || settings_->value(key) != value;
  if (!changed && !always) return;
  settings_->setValue(key, value);
  settings_->sync();
  // With `always` set and nothing changed, the value is written and flushed, but no signal goes
  // out.
  if (!changed) return;
  // Every write comes through here, so a value set by its key still reaches the fields
  // bound to its property.
  Q_EMIT valueChanged(key);
  if (key == QLatin1String(kReferenceKey)) Q_EMIT referenceChanged();
  // todayKey is worked out now, so after midnight a write to the previous day's intent key does
  // not raise intentChanged.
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

CoreBridge* Preferences::watchCore() {
  CoreBridge* bridge = core();
  // Returns early when there is no bridge yet or it is already connected, so repeated reads never
  // connect the same signals twice.
  if (bridge == nullptr || bridge == watched_) return bridge;
  // When the bridge instance has changed, the old one's connections to this object are dropped
  // first.
  if (watched_ != nullptr) disconnect(watched_, nullptr, this, nullptr);
  watched_ = bridge;
  // A change from either window, or a read that found another value, reaches both.
  connect(bridge, &CoreBridge::profileRoleChanged, this, &Preferences::profileRoleChanged);
  connect(bridge, &CoreBridge::profileSummaryChanged, this, &Preferences::profileSummaryChanged);
  connect(bridge, &CoreBridge::providerSettingsChanged, this, &Preferences::providerChanged);
  return bridge;
}

QString Preferences::profileRole() {
  CoreBridge* bridge = watchCore();
  return bridge != nullptr ? bridge->profileRole() : QString();
}

void Preferences::setProfileRole(const QString& text) {
  if (CoreBridge* bridge = watchCore()) bridge->setProfileRole(text);
}

QString Preferences::profileSummary() {
  CoreBridge* bridge = watchCore();
  return bridge != nullptr ? bridge->profileSummary() : QString();
}

void Preferences::setProfileSummary(const QString& text) {
  if (CoreBridge* bridge = watchCore()) bridge->setProfileSummary(text);
}

void Preferences::reloadProfile() {
  if (CoreBridge* bridge = watchCore()) bridge->reloadData();
}

QVariantMap Preferences::provider() {
  CoreBridge* bridge = watchCore();
  return bridge != nullptr ? bridge->providerSettings() : QVariantMap();
}

void Preferences::reloadProvider() {
  if (CoreBridge* bridge = watchCore()) bridge->reloadData();
}

}  // namespace tavro
