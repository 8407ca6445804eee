/*
 * Text helpers for one frame: reading typed fields from a signals text, classing a frame by idle
 * time, building labels, and capping recognised or focused text into snippets. stripSymbols and
 * collapseWhiteSpace share one scalar walk, collapse. The snippet cutters ask
 * Sanitizer::wouldRedact about any token they split, so no readable fragment of a redactable token
 * is kept. primaryToken and matchRule pick an activity's subject word and its rule, with
 * foldForMatch making rule values and text compare on the same terms.
 */
#include "domain/Estimate.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <memory>

#include "domain/Sanitizer.h"
#include "model/ActivityRule.h"
#include "text/Ascii.h"
#include "text/SignalFields.h"
#include "text/Unicode.h"

namespace tavro::Estimate {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

bool isDropped(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D;
}

bool isSpaceLike(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return Unicode::isWhiteSpace(c);
}

// UTF-8 is repaired first, so every scalar below is whole. A space is only remembered, and written
// before the next kept scalar, so leading and trailing runs vanish. A dropped symbol neither
// writes nor resets that pending space, so a pictograph between two spaces leaves one space, and
// one between two letters joins them.
std::string collapse(std::string_view text, bool dropSymbols) {
  const std::string valid = Unicode::repairUtf8(text);
  std::string out;
  out.reserve(valid.size());
  bool pendingSpace = false;
  Unicode::forEachScalar(valid, [&](char32_t c, std::size_t offset, std::size_t length) {
    if (dropSymbols && isDropped(c)) return;
    if (isSpaceLike(c)) {
      pendingSpace = !out.empty();
      return;
    }
    if (pendingSpace) out.push_back(' ');
    pendingSpace = false;
    out.append(valid, offset, length);
  });
  return out;
}

// Byte offset just after the first `count` scalars.
std::size_t scalarOffset(std::string_view text, std::size_t count) {
  // Scalar lengths are read from each lead byte alone. This holds because callers pass text that
  // collapse has already repaired. A count past the end returns the whole size.
  std::size_t seen = 0;
  std::size_t i = 0;
  while (i < text.size() && seen < count) {
    const auto b = static_cast<unsigned char>(text[i]);
    i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    ++seen;
  }
  return std::min(i, text.size());
}

const pcre2_code* domainRe() {
  // Compiled once, on first use, and shared by every later call. If JIT compilation fails,
  // matching still runs through the interpreter. Example: in "mail.google.com" the first hit is
  // "google.com", since "google" is not a listed ending; the lookahead stops "example.company"
  // from matching.
  static const std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code = [] {
    static constexpr char kPattern[] =
        "([a-z0-9][a-z0-9-]+)\\.(com|net|org|io|tv|ai|gg|app|dev|news|xyz|gov|edu)(?![a-z0-9-])";
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* c = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED,
                                  PCRE2_UTF, &error, &offset, nullptr);
    if (c == nullptr) std::abort();  // a constant pattern: failing here is a programming error
    pcre2_jit_compile(c, PCRE2_JIT_COMPLETE);
    return std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>(c, &pcre2_code_free);
  }();
  return code.get();
}

std::optional<std::string> firstDomainLabel(const std::string& lowered) {
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> md(
      pcre2_match_data_create_from_pattern(domainRe(), nullptr), &pcre2_match_data_free);
  if (!md) return std::nullopt;
  const int rc = pcre2_match(domainRe(), reinterpret_cast<PCRE2_SPTR>(lowered.data()),
                             lowered.size(), 0, PCRE2_NO_UTF_CHECK, md.get(), nullptr);
  // pcre2_match returns the number of captured pairs set, so 2 or more means group 1, the label
  // before the dot, has bounds in ov[2] and ov[3].
  if (rc < 2) return std::nullopt;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
  return lowered.substr(ov[2], ov[3] - ov[2]);
}

}  // namespace

// Rules and frames are mostly ASCII and skip ICU.
std::string foldForMatch(std::string_view s) {
  // On pure ASCII text, plain lower-casing gives the same result as the full fold, so ICU is used
  // only when needed.
  if (!Ascii::isAscii(s)) return Unicode::nfc(Unicode::lower(s));
  return Ascii::lower(s);
}

std::optional<std::string_view> signalView(std::string_view signals, std::string_view key) {
  return SignalFields::view(signals, key);
}

std::optional<std::string> signalStr(std::string_view signals, std::string_view key) {
  if (auto v = signalView(signals, key)) return std::string(*v);
  return std::nullopt;
}

std::optional<int64_t> signalSecs(std::string_view signals, std::string_view key) {
  const auto value = signalStr(signals, key);
  if (!value) return std::nullopt;
  // Any number of trailing 's' is stripped and one leading '+' is allowed: "+130s" gives 130 and
  // "-5" gives -5. "s" alone, spaces or trailing text give no value.
  std::string_view v = *value;
  while (!v.empty() && v.back() == 's') v.remove_suffix(1);
  if (v.empty()) return std::nullopt;
  if (v.front() == '+') {
    v.remove_prefix(1);
    // "+-5" and a lone sign are not numbers.
    if (v.empty() || v.front() == '-') return std::nullopt;
  }
  int64_t out = 0;
  const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  if (ec != std::errc() || ptr != v.data() + v.size()) return std::nullopt;
  return out;
}

FrameCategory classifySignals(std::string_view signals) {
  const auto idle = signalSecs(signals, "idle");
  // A missing or unreadable idle field counts as work, and exactly 120 counts as idle.
  return idle && *idle >= kIdleFrameSecs ? FrameCategory::idle : FrameCategory::work;
}

std::string labelFromSignals(std::string_view signals) {
  // An empty window falls back to the application. A title made only of symbols still wins and can
  // give an empty label rather than "Activity".
  if (auto window = signalStr(signals, "window"); window && !window->empty()) {
    return stripSymbols(*window);
  }
  if (auto app = signalStr(signals, "app"); app && !app->empty()) return stripSymbols(*app);
  return "Activity";
}

std::string stripSymbols(std::string_view text) { return collapse(text, true); }

std::string collapseWhiteSpace(std::string_view text) { return collapse(text, false); }

std::string ocrSnippet(std::string_view text) {
  std::string c = collapseWhiteSpace(text);
  // The cut falls after 500 scalars of the collapsed text. If it lands inside a token, the whole
  // token is rebuilt from the full text and tested. If it would be redacted, the kept head of it
  // is replaced by the marker before the ellipsis.
  const std::size_t cut = scalarOffset(c, kOcrSnippetScalars);
  if (cut >= c.size()) return c;
  std::string kept = c.substr(0, cut);
  // When the cut splits a token that would be redacted whole, its head must not survive
  // as a fragment too short for the redaction rules to recognise.
  if (c[cut] != ' ' && !kept.empty() && kept.back() != ' ') {
    const auto space = kept.rfind(' ');
    const std::size_t tokenStart = space == std::string::npos ? 0 : space + 1;
    const auto next = c.find(' ', cut);
    const std::size_t tokenEnd = next == std::string::npos ? c.size() : next;
    if (Sanitizer::wouldRedact(std::string_view(c).substr(tokenStart, tokenEnd - tokenStart))) {
      kept.resize(tokenStart);
      kept.append(Sanitizer::kMarker);
    }
  }
  kept.append(kEllipsis);
  return kept;
}

std::string contentSnippet(std::string_view text) {
  std::string c = collapseWhiteSpace(text);
  const std::size_t total = Unicode::scalarCount(c);
  if (total <= 800) return c;
  // Keeps the last 800 scalars, and start is never 0 here. If start splits a token, the whole
  // token is tested. A redactable one becomes the marker, followed by the text after the token.
  const std::size_t start = scalarOffset(c, total - 800);
  std::string kept = c.substr(start);
  // The tail's first token may be the end of a secret cut off at its head.
  if (c[start - 1] != ' ' && c[start] != ' ') {
    const auto space = c.rfind(' ', start - 1);
    const std::size_t tokenStart = space == std::string::npos ? 0 : space + 1;
    const auto next = c.find(' ', start);
    const std::size_t tokenEnd = next == std::string::npos ? c.size() : next;
    if (Sanitizer::wouldRedact(std::string_view(c).substr(tokenStart, tokenEnd - tokenStart))) {
      kept = std::string(Sanitizer::kMarker) + c.substr(tokenEnd);
    }
  }
  return std::string(kEllipsis) + kept;
}

std::string primaryToken(std::string_view app, std::string_view window, std::string_view ocr,
                         std::string_view content) {
  std::string appLower = Unicode::lower(app);
  static constexpr std::array<std::string_view, 9> kBrowserWords = {
      "brave", "chrome", "safari", "firefox", "arc", "edge", "opera", "vivaldi", "browser"};
  // The browser test is a substring test on the lowered app name. For a browser, the first domain
  // label in the window, recognised and focused text wins: "github.com - Pull" gives "github".
  const bool browser = std::any_of(kBrowserWords.begin(), kBrowserWords.end(),
                                   [&](auto w) { return appLower.find(w) != std::string::npos; });
  if (browser) {
    std::string all(window);
    all += ' ';
    all += ocr;
    all += ' ';
    all += content;
    if (auto label = firstDomainLabel(Unicode::lower(all))) return *label;
  }
  // Otherwise the first space-separated word of the lowered app name: "Visual Studio Code" gives
  // "visual". An app name of only spaces is returned as it stands.
  std::size_t b = 0;
  while (b < appLower.size() && appLower[b] == ' ') ++b;
  if (b == appLower.size()) return appLower;
  const auto e = appLower.find(' ', b);
  return appLower.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

std::optional<ActivityRule> matchRule(std::string_view text,
                                      const std::vector<ActivityRule>& rules) {
  const std::string lowered = foldForMatch(text);
  struct Candidate {
    const ActivityRule* rule;
    bool user;
    std::size_t length;
  };
  std::vector<Candidate> ordered;
  ordered.reserve(rules.size());
  for (const ActivityRule& r : rules) {
    ordered.push_back({&r, r.source == RuleSource::user, Unicode::graphemeCount(r.matchValue)});
  }
  // stable_sort keeps input order among equals, which gives the third tie-break. Example: a user
  // rule "git" is tried before a built-in "github", so on "github.com" the user rule wins. Length
  // counts graphemes, not bytes.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Candidate& a, const Candidate& b) {
    if (a.user != b.user) return a.user;
    return a.length > b.length;
  });
  for (const Candidate& c : ordered) {
    if (c.rule->matchValue.empty()) continue;
    if (lowered.find(foldForMatch(c.rule->matchValue)) != std::string::npos) {
      return *c.rule;
    }
  }
  return std::nullopt;
}

}  // namespace tavro::Estimate
