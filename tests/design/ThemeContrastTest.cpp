#include <gtest/gtest.h>

#include <QColor>
#include <cmath>
#include <vector>

#include "design/Theme.h"

namespace tavro {
namespace {

using Token = Theme::Token;

// The colour a translucent `over` shows on an opaque `under`.
QColor composite(const QColor& over, const QColor& under) {
  const double a = over.alphaF();
  return QColor::fromRgbF(static_cast<float>(over.redF() * a + under.redF() * (1 - a)),
                          static_cast<float>(over.greenF() * a + under.greenF() * (1 - a)),
                          static_cast<float>(over.blueF() * a + under.blueF() * (1 - a)));
}

// Relative luminance and contrast ratio as WCAG 2 defines them.
double luminance(const QColor& c) {
  const auto linear = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text and symbols where they were found hard to read, in both appearances: text needs
// 4.5:1, symbols and cells 3:1.
TEST(ThemeContrastTest, TextAndSymbolsReadOnTheirSurfaces) {
  struct Pair {
    const char* where;
    Token fg;
    Token bg;
    // A tint laid over `bg` first (`bg` itself when the same).
    Token tint;
    double least;
  };
  const std::vector<Pair> pairs = {
      {"a project's Matches line and evidence times on the secondary surface", Token::textMuted,
       Token::surface2, Token::surface2, 4.5},
      {"the billable chip on a project row", Token::text, Token::surface2, Token::accentSoft, 4.5},
      {"the review chip on a segment row", Token::text, Token::surface, Token::accentSoft, 4.5},
      {"a chip's text on its capsule (evidence, rate, kind)", Token::text, Token::surfaceHi,
       Token::surfaceHi, 4.5},
      {"the selected sidebar row's symbol", Token::text, Token::surfaceHi, Token::surfaceHi, 3.0},
      {"the outline of a heat-map day without activity", Token::textSubtle, Token::surface,
       Token::surface, 3.0},
      {"a settings tab that is not selected", Token::textMuted, Token::bg, Token::bg, 4.5},
      {"the accent line under the selected settings tab", Token::accent, Token::bg, Token::bg, 3.0},
  };
  for (const bool dark : {false, true}) {
    for (const auto& p : pairs) {
      const QColor under = Theme::token(p.bg, dark);
      const QColor ground = p.tint == p.bg ? under : composite(Theme::token(p.tint, dark), under);
      EXPECT_GE(contrast(Theme::token(p.fg, dark), ground), p.least)
          << p.where << (dark ? " (dark)" : " (light)");
    }
  }
}

}  // namespace
}  // namespace tavro
