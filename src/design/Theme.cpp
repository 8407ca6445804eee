/*
 * Holds the colour tokens, the category and heat rules, the fonts, and one attached object per QML
 * object that reads Theme. Each ThemeAttached settles dark_ in order: from its own preference,
 * else from the attached theme of its window, else from SystemAppearance. It re-resolves when the
 * desktop appearance changes, when its window's theme emits changed(), or when the item moves to
 * another window. A change emits changed(), so bindings read the tokens again.
 */
#include "design/Theme.h"

#include <QFontDatabase>
#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>
#include <array>
#include <mutex>

#include "design/SystemAppearance.h"

namespace tavro {

namespace {

struct Pair {
  QColor dark;
  QColor light;
};

QColor rgb(int r, int g, int b, qreal a = 1.0) {
  QColor c(r, g, b);
  c.setAlphaF(static_cast<float>(a));
  return c;
}

// Indexed by the underlying value of Token, so the rows must stay in the enum's order and the
// count must match the number of enumerators.
const std::array<Pair, 15>& tokens() {
  static const std::array<Pair, 15> table = {{
      {rgb(0x20, 0x22, 0x30), rgb(0xED, 0xF2, 0xF4)},              // bg
      {rgb(0x2B, 0x2D, 0x42), rgb(0xFF, 0xFF, 0xFF)},              // surface
      {rgb(0x47, 0x4A, 0x5B), rgb(0xF4, 0xF7, 0xF8)},              // surface2
      {rgb(0x5F, 0x62, 0x74), rgb(0xCA, 0xCF, 0xD4)},              // surfaceHi
      {rgb(0x8D, 0x99, 0xAE, 0.22), rgb(0x8D, 0x99, 0xAE, 0.34)},  // border
      {rgb(0x8D, 0x99, 0xAE, 0.40), rgb(0x8D, 0x99, 0xAE, 0.55)},  // borderStrong
      {rgb(0xED, 0xF2, 0xF4), rgb(0x2B, 0x2D, 0x42)},              // text
      {rgb(0x8D, 0x99, 0xAE), rgb(0x7B, 0x86, 0x9B)},              // textSubtle
      {rgb(0x6A, 0x72, 0x87), rgb(0x8D, 0x99, 0xAE)},              // textTertiary
      {rgb(0xB7, 0xBB, 0xC2), rgb(0x56, 0x58, 0x69)},              // textMuted
      {rgb(0x35, 0xC4, 0x6A), rgb(0x12, 0x92, 0x4A)},              // ok
      {rgb(0xEF, 0x23, 0x3C, 0.20), rgb(0xEF, 0x23, 0x3C, 0.12)},  // accentSoft
      {rgb(0xEF, 0x23, 0x3C), rgb(0xEF, 0x23, 0x3C)},              // accent
      {rgb(0xD9, 0x04, 0x29), rgb(0xD9, 0x04, 0x29)},              // accentHover
      {rgb(0xED, 0xF2, 0xF4), rgb(0xED, 0xF2, 0xF4)},              // onAccent
  }};
  return table;
}

bool containsAny(const QString& text, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (text.contains(QLatin1String(w))) return true;
  }
  return false;
}

QFont systemFont(QFontDatabase::SystemFont which, qreal size, int weight) {
  QFont f = QFontDatabase::systemFont(which);
  // Sizes are logical pixels, the unit the views are laid out in.
  f.setPixelSize(std::max(1, qRound(size)));
  // Clamped to 1 through 1000, the range QFont accepts for a weight.
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  return f;
}

// Any other string, the empty one included, means "system".
QString preferenceOrSystem(const QString& p) {
  return (p == QLatin1String("light") || p == QLatin1String("dark")) ? p : QStringLiteral("system");
}

}  // namespace

// Qt calls this once for each object that is asked for its attached Theme. The new object is
// parented to the attachee, so it is destroyed with it.
ThemeAttached* Theme::qmlAttachedProperties(QObject* object) { return new ThemeAttached(object); }

QColor Theme::token(Token token, bool dark) {
  const Pair& p = tokens()[static_cast<size_t>(token)];
  return dark ? p.dark : p.light;
}

// Matching is by substring on the lowercased name. "Idle" with billable true gives textTertiary.
// Billable false gives textSubtle. "Social" with no flag gives textSubtle. "Coding" with no flag
// gives accent.
QColor Theme::tone(const QString& category, std::optional<bool> billable, bool dark) {
  const QString name = category.toLower();
  // Idle words win over the billable flag.
  if (containsAny(name, {"idle", "break", "away", "afk"})) return token(Token::textTertiary, dark);
  if (billable == false) return token(Token::textSubtle, dark);
  if (containsAny(name, {"leisure", "personal", "browsing", "social", "entertain"})) {
    return token(Token::textSubtle, dark);
  }
  return token(Token::accent, dark);
}

QColor Theme::heatColor(int level, bool dark) {
  // Only levels 1 to 4 get heat colours; 0, negative levels and levels above 4 fall back to
  // surface2.
  switch (level) {
    case 1:
      return dark ? rgb(0x45, 0x67, 0x61) : rgb(0xC2, 0xE1, 0xD2);
    case 2:
      return dark ? rgb(0x40, 0x84, 0x64) : rgb(0x8C, 0xC9, 0xA8);
    case 3:
      return dark ? rgb(0x3B, 0xA3, 0x67) : rgb(0x51, 0xAE, 0x7B);
    case 4:
      return token(Token::ok, dark);
    default:
      return token(Token::surface2, dark);
  }
}

QString Theme::narrativeFamily() {
  // Registered once, on first use; a missing file leaves the narrative in the system font.
  static QString family;
  static std::once_flag once;
  // call_once registers the font only once, even when the first calls come from several threads.
  // If loading fails, family stays empty and loading is never tried again.
  std::call_once(once, [] {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Lexend-Regular.ttf"));
    if (id < 0) return;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) family = families.first();
  });
  return family;
}

ThemeAttached::ThemeAttached(QObject* attachee) : QObject(attachee) {
  connect(SystemAppearance::instance(), &SystemAppearance::changed, this, &ThemeAttached::resolve);
  window_ = qobject_cast<QWindow*>(attachee);
  if (window_ == nullptr) {
    // Non-visual objects (a Popup, a QtObject) follow the item they are declared in.
    for (QObject* o = attachee; o != nullptr && item_ == nullptr; o = o->parent()) {
      item_ = qobject_cast<QQuickItem*>(o);
      if (item_ == nullptr) {
        if (auto* w = qobject_cast<QWindow*>(o)) {
          follow(w);
          break;
        }
      }
    }
    if (item_ != nullptr) {
      // When the item moves to another window, the object follows the theme of the new window.
      connect(item_, &QQuickItem::windowChanged, this, [this](QQuickWindow* w) { follow(w); });
      follow(item_->window());
    }
  }
  resolve();
}

void ThemeAttached::follow(QObject* window) {
  // Drops the old window theme's connection, so that theme's changes no longer reach this object.
  if (windowTheme_ != nullptr) disconnect(windowTheme_, nullptr, this, nullptr);
  windowTheme_ = nullptr;
  if (window != nullptr) {
    // Passing true creates the window's attached object if it does not exist yet.
    windowTheme_ = qobject_cast<ThemeAttached*>(qmlAttachedPropertiesObject<Theme>(window, true));
    // Following itself would make appearance() and resolve() recurse, so that case is refused.
    if (windowTheme_ == this) windowTheme_ = nullptr;
  }
  if (windowTheme_ != nullptr) {
    connect(windowTheme_, &ThemeAttached::changed, this, &ThemeAttached::resolve);
  }
  resolve();
}

QString ThemeAttached::appearance() const {
  // An object's own preference wins. A window's object with no preference reports "system". An
  // item with no preference inside a window set to "dark" reports "dark".
  if (!preference_.isEmpty() || windowTheme_ == nullptr) return preferenceOrSystem(preference_);
  return windowTheme_->appearance();
}

void ThemeAttached::setAppearance(const QString& preference) {
  if (preference == preference_) return;
  preference_ = preference;
  resolve();
  // This emits changed() even when dark_ is unchanged, so any object following this one re-reads
  // the new appearance string.
  Q_EMIT changed();
}

void ThemeAttached::resolve() {
  const QString p = appearance();
  const bool dark =
      p == QLatin1String("dark")
          ? true
          : (p == QLatin1String("light") ? false : SystemAppearance::instance()->dark());
  // changed() fires only when dark_ flips, so a desktop change does not disturb objects pinned to
  // "light" or "dark".
  if (dark == dark_) return;
  dark_ = dark;
  Q_EMIT changed();
}

ThemeRules* ThemeRules::forAppearance(bool dark) {
  // Two for the process, never deleted: QML holds them without owning them.
  static ThemeRules* const light = [] {
    auto* r = new ThemeRules(false);
    QJSEngine::setObjectOwnership(r, QJSEngine::CppOwnership);
    return r;
  }();
  static ThemeRules* const darkRules = [] {
    auto* r = new ThemeRules(true);
    QJSEngine::setObjectOwnership(r, QJSEngine::CppOwnership);
    return r;
  }();
  return dark ? darkRules : light;
}

QColor ThemeRules::tone(const QString& category, const QVariant& billable) const {
  std::optional<bool> flag;
  // An omitted, undefined or null billable value leaves the flag empty, so tone() decides from the
  // category words alone.
  if (billable.isValid() && !billable.isNull()) flag = billable.toBool();
  return Theme::tone(category, flag, dark_);
}

QColor ThemeRules::heatColor(int level) const { return Theme::heatColor(level, dark_); }

QFont ThemeAttached::font(qreal size, int weight) const {
  return systemFont(QFontDatabase::GeneralFont, size, weight);
}

QFont ThemeAttached::mono(qreal size, int weight) const {
  return systemFont(QFontDatabase::FixedFont, size, weight);
}

QFont ThemeAttached::narrative(qreal size) const {
  QFont f = systemFont(QFontDatabase::GeneralFont, size, QFont::Normal);
  const QString family = Theme::narrativeFamily();
  if (!family.isEmpty()) f.setFamilies({family});
  return f;
}

}  // namespace tavro
