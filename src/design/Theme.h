#pragma once

#include <QtQml/qqml.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

class QQuickItem;
class QWindow;

namespace tavro {

class ThemeAttached;

// The colour rules in one appearance, reached as `Theme.rules` so that a binding calling
// them is re-evaluated when the appearance changes: `Theme.rules.tone(category, billable)`
// (billable may be left out) and `Theme.rules.heatColor(level)`.
class ThemeRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("read as Theme.rules")
 public:
  static ThemeRules* forAppearance(bool dark);

  Q_INVOKABLE QColor tone(const QString& category, const QVariant& billable = {}) const;
  Q_INVOKABLE QColor heatColor(int level) const;

 private:
  explicit ThemeRules(bool dark) : dark_(dark) {}
  bool dark_;
};

// The visual vocabulary every view draws with, read in QML as an attached object:
// `color: Theme.bg`, `font: Theme.font(13, Font.DemiBold)`, `color: Theme.rules.tone(name)`.
// Each object's tokens resolve against the appearance of the window it is shown in: a
// window sets `Theme.appearance` ("system", "light" or "dark", the stored preference) and
// every item in it recolours at once when that or the desktop's appearance changes.
class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Theme is an attached object: read Theme.bg, set Theme.appearance")
  QML_ATTACHED(tavro::ThemeAttached)
 public:
  static ThemeAttached* qmlAttachedProperties(QObject* object);

  enum class Token {
    bg,
    surface,
    surface2,
    surfaceHi,
    border,
    borderStrong,
    text,
    textSubtle,
    textTertiary,
    textMuted,
    ok,
    accentSoft,
    accent,
    accentHover,
    onAccent,
  };

  // Light and dark values of the tokens; the rules the attached object applies.
  static QColor token(Token token, bool dark);
  static QColor tone(const QString& category, std::optional<bool> billable, bool dark);
  static QColor heatColor(int level, bool dark);
  // The narrative font's family; empty when the bundled file could not be loaded.
  static QString narrativeFamily();
};

// The per-object side of `Theme`. A window's own attached object holds the appearance
// preference; an item's follows the window it is in (and the desktop until it has one).
class ThemeAttached : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY changed)
  Q_PROPERTY(bool dark READ dark NOTIFY changed)

  Q_PROPERTY(QColor bg READ bg NOTIFY changed)
  Q_PROPERTY(QColor surface READ surface NOTIFY changed)
  Q_PROPERTY(QColor surface2 READ surface2 NOTIFY changed)
  Q_PROPERTY(QColor surfaceHi READ surfaceHi NOTIFY changed)
  Q_PROPERTY(QColor border READ border NOTIFY changed)
  Q_PROPERTY(QColor borderStrong READ borderStrong NOTIFY changed)
  Q_PROPERTY(QColor text READ text NOTIFY changed)
  Q_PROPERTY(QColor textSubtle READ textSubtle NOTIFY changed)
  Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY changed)
  Q_PROPERTY(QColor textMuted READ textMuted NOTIFY changed)
  Q_PROPERTY(QColor ok READ ok NOTIFY changed)
  Q_PROPERTY(QColor accentSoft READ accentSoft NOTIFY changed)

  Q_PROPERTY(QColor accent READ accent CONSTANT)
  Q_PROPERTY(QColor accentHover READ accentHover CONSTANT)
  Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)

  Q_PROPERTY(tavro::ThemeRules* rules READ rules NOTIFY changed)

 public:
  explicit ThemeAttached(QObject* attachee);

  QString appearance() const;
  void setAppearance(const QString& preference);
  bool dark() const { return dark_; }

  QColor bg() const { return Theme::token(Theme::Token::bg, dark_); }
  QColor surface() const { return Theme::token(Theme::Token::surface, dark_); }
  QColor surface2() const { return Theme::token(Theme::Token::surface2, dark_); }
  QColor surfaceHi() const { return Theme::token(Theme::Token::surfaceHi, dark_); }
  QColor border() const { return Theme::token(Theme::Token::border, dark_); }
  QColor borderStrong() const { return Theme::token(Theme::Token::borderStrong, dark_); }
  QColor text() const { return Theme::token(Theme::Token::text, dark_); }
  QColor textSubtle() const { return Theme::token(Theme::Token::textSubtle, dark_); }
  QColor textTertiary() const { return Theme::token(Theme::Token::textTertiary, dark_); }
  QColor textMuted() const { return Theme::token(Theme::Token::textMuted, dark_); }
  QColor ok() const { return Theme::token(Theme::Token::ok, dark_); }
  QColor accentSoft() const { return Theme::token(Theme::Token::accentSoft, dark_); }
  QColor accent() const { return Theme::token(Theme::Token::accent, false); }
  QColor accentHover() const { return Theme::token(Theme::Token::accentHover, false); }
  QColor onAccent() const { return Theme::token(Theme::Token::onAccent, false); }

  ThemeRules* rules() const { return ThemeRules::forAppearance(dark_); }

  // The system font at a size in logical pixels and a weight (Font.Normal, Font.Medium,
  // Font.DemiBold, Font.Bold); its fixed-pitch design; the narrative font.
  Q_INVOKABLE QFont font(qreal size, int weight = QFont::Normal) const;
  Q_INVOKABLE QFont mono(qreal size, int weight = QFont::Normal) const;
  Q_INVOKABLE QFont narrative(qreal size) const;

 Q_SIGNALS:
  void changed();

 private:
  void follow(QObject* source);
  void resolve();

  QPointer<QWindow> window_;             // set when the attachee is a window
  QPointer<QQuickItem> item_;            // set when the attachee is (inside) an item
  QPointer<ThemeAttached> windowTheme_;  // the item's window's theme
  QString preference_;                   // set on this object; empty: inherit
  bool dark_ = false;
};

}  // namespace tavro
