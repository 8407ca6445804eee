#include "core/Corrections.h"

#include <algorithm>
#include <array>

#include "domain/Estimate.h"
#include "text/Unicode.h"

namespace tavro::Corrections {

namespace {

constexpr std::size_t kScreenTextCharacters = 2999;
constexpr std::size_t kFocusedTextCharacters = 999;

constexpr std::array<std::string_view, 9> kBrowserWords = {
    "brave", "chrome", "safari", "firefox", "arc", "edge", "opera", "vivaldi", "browser"};

}  // namespace

std::string subjectToken(const std::vector<SynthFrame>& frames) {
  std::string app;
  std::string windows;
  std::string screen;
  std::size_t screenCharacters = 0;
  std::string focused;
  std::size_t focusedCharacters = 0;
  for (const SynthFrame& f : frames) {
    if (auto a = Estimate::signalView(f.signals, "app"); a && !a->empty()) app = std::string(*a);
    windows += Estimate::signalView(f.signals, "window").value_or("");
    windows += ' ';
    // The limits are tested before each append, as the texts grow.
    if (screenCharacters <= kScreenTextCharacters) {
      screen += f.ocr;
      screen += ' ';
      screenCharacters += Unicode::graphemeCount(f.ocr) + 1;
    }
    if (focusedCharacters <= kFocusedTextCharacters) {
      focused += f.content;
      focused += ' ';
      focusedCharacters += Unicode::graphemeCount(f.content) + 1;
    }
  }
  return Estimate::primaryToken(app, windows, screen, focused);
}

bool isBrowserWord(std::string_view token) {
  return std::find(kBrowserWords.begin(), kBrowserWords.end(), token) != kBrowserWords.end();
}

bool billableFor(std::string_view category, const std::vector<Category>& categories) {
  for (const Category& c : categories) {
    if (c.name == category) return c.billableDefault && !c.isIdle;
  }
  return true;
}

std::vector<ActivityRule> editableRules(const std::vector<ActivityRule>& rules) {
  std::vector<ActivityRule> out;
  for (const ActivityRule& r : rules) {
    if (r.source == RuleSource::user || r.source == RuleSource::learned) out.push_back(r);
  }
  // std::string orders by unsigned bytes, which for UTF-8 is code-point order.
  std::stable_sort(out.begin(), out.end(), [](const ActivityRule& a, const ActivityRule& b) {
    return a.matchValue < b.matchValue;
  });
  return out;
}

}  // namespace tavro::Corrections
