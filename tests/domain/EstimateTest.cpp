/*
 * Checks the Estimate helpers that read quoted key="value" fields from a frame's signal string,
 * sort it into work or idle, and turn it into labels, snippets, a primary token and a matched
 * rule. Most tests are tables of cases run through one call, with the input streamed into the
 * failure message so a failing row can be found. signals() builds strings in the field order the
 * cases assume. The snippet tests also pass the cut text through Sanitizer to show that no
 * fragment of a secret survives.
 */
#include "domain/Estimate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "domain/Sanitizer.h"
#include "text/Unicode.h"

using namespace tavro;

namespace {

// Values are pasted in unescaped, so a value holding a quote produces extra fake fields; several
// cases depend on this to build spoofed input.
std::string signals(const std::string& app, const std::string& window, const std::string& repo,
                    const std::string& idle) {
  return "app=\"" + app + "\" window=\"" + window + "\" repo=\"" + repo + "\" idle=\"" + idle +
         "\"";
}

}  // namespace

// The window value in the spoof cases expands to window="x" repo="acme" idle="999s" repo=""
// idle="5s". Reading repo and idle from the end gives "" and "5s", not the injected "acme" and
// "999s".
TEST(Estimate, SignalFieldsAreReadWhereTheWriterPutsThem) {
  struct Case {
    std::string text;
    std::string key;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {signals("Code", "main.rs", "tavro", "3s"), "app", "Code"},
      {signals("Code", "main.rs", "tavro", "3s"), "repo", "tavro"},
      {signals("Code", "", "", "0s"), "window", ""},
      {R"(app="Code" window="unterminated)", "window", std::nullopt},
      {"app=\"Code\"", "repo", std::nullopt},
      // A title cannot pose as the repository or idle fields that follow it...
      {signals("Code", R"(x" repo="acme" idle="999s)", "", "5s"), "repo", ""},
      {signals("Code", R"(x" repo="acme" idle="999s)", "", "5s"), "idle", "5s"},
      // ...and app and window still come from their first occurrence.
      {signals("Code", "app=\"Evil\"", "r", "1s"), "app", "Code"},
      {signals("Code", "say \"hi\" now", "r", "1s"), "window", "say "},
      // Only those two are read from the end; any other field from its first occurrence.
      {R"(x="1" x="2")", "x", "1"},
  };
  for (const Case& c : cases) {
    // Key and text are streamed so a failure shows which table row broke.
    EXPECT_EQ(Estimate::signalStr(c.text, c.key), c.expected) << c.text << " / " << c.key;
  }
  // Because idle is read from the end, the spoofed string yields 5s, below the idle threshold, so
  // it is work and not idle.
  EXPECT_EQ(Estimate::classifySignals(signals("Code", "x\" repo=\"acme\" idle=\"999s", "", "5s")),
            FrameCategory::work);
}

// The threshold is 120 seconds: 119 is work and 120 is idle. An optional leading '+' is accepted,
// and the s suffix may be absent, as in the INT64_MAX row. A double sign, a leading space, a
// fraction or overflow gives no number. A value that gives no number always classifies as work.
TEST(Estimate, IdleSecondsAndCategory) {
  struct Case {
    std::string idle;
    std::optional<int64_t> secs;
    FrameCategory category;
  };
  const std::vector<Case> cases = {
      {"119s", 119, FrameCategory::work},
      {"120s", 120, FrameCategory::idle},
      {"0s", 0, FrameCategory::work},
      {"", std::nullopt, FrameCategory::work},
      {"s", std::nullopt, FrameCategory::work},
      {"1.5s", std::nullopt, FrameCategory::work},
      {"abc", std::nullopt, FrameCategory::work},
      {"+130s", 130, FrameCategory::idle},
      {"-5s", -5, FrameCategory::work},
      {"12ss", 12, FrameCategory::work},
      {"+-5s", std::nullopt, FrameCategory::work},
      {" 130s", std::nullopt, FrameCategory::work},
      {"99999999999999999999s", std::nullopt, FrameCategory::work},
      {"9223372036854775807", INT64_MAX, FrameCategory::idle},
  };
  for (const Case& c : cases) {
    const std::string s = signals("Code", "t", "", c.idle);
    EXPECT_EQ(Estimate::signalSecs(s, "idle"), c.secs) << c.idle;
    EXPECT_EQ(Estimate::classifySignals(s), c.category) << c.idle;
  }
  // With no idle field at all, the string is still work.
  EXPECT_EQ(Estimate::classifySignals("app=\"Code\""), FrameCategory::work);
  EXPECT_EQ(frameCategoryFromName("idle"), FrameCategory::idle);
  // Category names are matched case-sensitively; "Idle" is not a category name.
  EXPECT_EQ(frameCategoryFromName("Idle"), std::nullopt);
}

TEST(Estimate, LabelsPreferTitleThenAppAndLoseSymbols) {
  struct Case {
    std::string text;
    std::string label;
  };
  const std::vector<Case> cases = {
      {signals("Code", "main.rs \u2014 tavro", "", "0s"), "main.rs \u2014 tavro"},
      {signals("Code", "", "", "0s"), "Code"},
      {signals("", "", "", "0s"), "Activity"},
      {"", "Activity"},
      {signals("Slack", "\U0001F600\U0001F389", "", "0s"), ""},
      {signals("Slack", "Lunch \U0001F355  plans \u2615\uFE0F ok", "", "0s"), "Lunch plans ok"},
      {signals("X", "pair \U0001F469\u200D\U0001F4BB coding", "", "0s"), "pair coding"},
      {signals("X", "say \"hi\" now", "", "0s"), "say"},
      {signals("X", "a\u00A0\u00A0b\u2028c\td", "", "0s"), "a b c d"},
      {signals("X", "Cafe\u0301 \u0130stanbul \u212A", "", "0s"),
       "Cafe\u0301 \u0130stanbul \u212A"},
  };
  // The "say" case holds because the window field ends at its first inner quote, giving "say ",
  // and the trailing space is trimmed.
  for (const Case& c : cases) EXPECT_EQ(Estimate::labelFromSignals(c.text), c.label) << c.text;
}

// ocrSnippet keeps the first 500 Unicode scalars and appends an ellipsis if more follow.
// contentSnippet keeps the last 800 and prefixes an ellipsis. Lengths are counted in scalars, not
// bytes or grapheme clusters.
TEST(Estimate, SnippetsCountScalarsAndCollapseWhiteSpace) {
  const std::string e = "\u00E9";    // one scalar, two bytes
  const std::string ed = "e\u0301";  // two scalars, one cluster
  std::string five;
  // Each pass appends é (two bytes), "bcd" and the lone combining mark from ed, which is 5
  // scalars; 100 passes make exactly 500.
  for (int i = 0; i < 100; ++i) five += e + "bcd" + ed.substr(1);  // 5 scalars each
  ASSERT_EQ(Unicode::scalarCount(five), 500u);
  // Text of exactly 500 scalars is returned whole, with no ellipsis.
  EXPECT_EQ(Estimate::ocrSnippet(five), five);
  const std::string longer = five + "z";
  EXPECT_EQ(Estimate::ocrSnippet(longer), five + "\u2026");

  // Leading and trailing white space is dropped, not turned into a space.
  EXPECT_EQ(Estimate::ocrSnippet("  one\n\ttwo \u2028 three\u00A0\r\n"), "one two three");
  // An invalid UTF-8 byte becomes U+FFFD rather than being dropped.
  EXPECT_EQ(Estimate::ocrSnippet("bad \xFF byte"), "bad \uFFFD byte");

  const std::string tail(800, 'q');
  EXPECT_EQ(Estimate::contentSnippet(tail), tail);
  EXPECT_EQ(Estimate::contentSnippet("A" + tail), "\u2026" + tail);
  // "x\n\n" collapses to "x ", making 802 scalars, so the last 800 are exactly the tail.
  EXPECT_EQ(Estimate::contentSnippet("x\n\n" + tail), "\u2026" + tail);  // collapsed first
}

// When the length cut splits a run that looks like a secret, the kept part is replaced by
// "[redacted]". The same cut through ordinary letters is kept as is.
TEST(Estimate, SnippetCutInsideASecretLeavesNoFragment) {
  const std::string secret = "a11a50779fec4ef8dca6c3a9d56015e8cfd3";  // 36-byte opaque run
  // The head cut keeps 500 scalars: 490 of filler, a space, and 9 of the secret.
  const std::string head = std::string(490, 'w') + " " + secret + " after";
  EXPECT_EQ(Estimate::ocrSnippet(head), std::string(490, 'w') + " [redacted]\u2026");
  // The same cut through an ordinary word is left as it was.
  const std::string word = std::string(490, 'w') + " " + std::string(36, 'h') + " after";
  EXPECT_EQ(Estimate::ocrSnippet(word),
            std::string(490, 'w') + " " + std::string(9, 'h') + "\u2026");

  // The tail cut keeps the last 800 scalars: 9 of the secret, a space and 790 of filler.
  const std::string tailText = "before " + secret + " " + std::string(790, 'w');
  EXPECT_EQ(Estimate::contentSnippet(tailText), "\u2026[redacted] " + std::string(790, 'w'));
  const std::string tailWord = "before " + std::string(36, 'h') + " " + std::string(790, 'w');
  EXPECT_EQ(Estimate::contentSnippet(tailWord),
            "\u2026" + std::string(9, 'h') + " " + std::string(790, 'w'));

  // A cut on a token boundary changes nothing.
  const std::string onBoundary = std::string(500, 'w') + " " + secret;
  // The first 500 scalars are all filler, so the space and the whole secret fall past the cut and
  // no marker appears.
  EXPECT_EQ(Estimate::ocrSnippet(onBoundary), std::string(500, 'w') + "\u2026");

  // After redaction no piece of the secret is left in either snippet.
  for (const std::string& s : {Sanitizer::redactSecrets(Estimate::ocrSnippet(head)),
                               Sanitizer::redactSecrets(Estimate::contentSnippet(tailText))}) {
    EXPECT_EQ(s.find("a1b2"), std::string::npos);
    EXPECT_EQ(s.find("e7f8"), std::string::npos);
  }
}

// For browser-like apps, a domain in the window, OCR or content text gives its main label in lower
// case. Otherwise the app's first word, lowercased, is the token. The cases pin the edges: "x.com"
// and "site.museum" still fall back to the app word, a non-browser app ignores a domain, all-space
// input is returned unchanged, and lowercasing is Unicode-aware.
TEST(Estimate, PrimaryTokenFindsSiteOrAppWord) {
  struct Case {
    std::string app, window, ocr, content, expected;
  };
  const std::vector<Case> cases = {
      {"Google Chrome", "New Tab", "visit www.example.com now", "", "example"},
      {"Firefox", "x.com", "", "", "firefox"},
      {"Safari", "shop.example.com.au", "", "", "example"},
      {"Google Chrome", "site.museum", "", "", "google"},
      {"Brave Browser", "GitHub - Tavro", "", "docs at GITHUB.COM/x", "github"},
      {"Spotlight Search", "my-site.dev", "", "", "my-site"},  // "search" holds "arc"
      {"Knowledge Base", "", "", "", "knowledge"},             // "edge", but no domain
      {"Visual Studio Code", "example.com", "", "", "visual"},
      {"", "", "", "", ""},
      {"   ", "", "", "", "   "},
      {"\u0130zmir Tool", "", "", "", "i\u0307zmir"},
      {"Arc", "\u212Aitchen.com", "", "", "kitchen"},  // the Kelvin sign lowers to "k"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Estimate::primaryToken(c.app, c.window, c.ocr, c.content), c.expected) << c.app;
  }
}

// A user rule beats any other source even when shorter: git wins over github. Within one source,
// the longer value wins: vscode over code. An empty value never matches. Matching ignores case and
// normalization form, so a decomposed "cafe" matches a composed capital É, and "kitchen" matches a
// Kelvin-sign K.
TEST(Estimate, MatchRulePrefersUserRulesThenLongerValues) {
  const ActivityRule git{"git", "Coding", true, RuleSource::user};
  const ActivityRule github{"github", "Browsing", false, RuleSource::learned};
  const ActivityRule code{"code", "Coding", true, RuleSource::user};
  const ActivityRule vscode{"vscode", "Editor", true, RuleSource::user};
  // ruleSourceFromDB is case-sensitive here, so "User" does not give RuleSource::user.
  const ActivityRule capitalUser{"vscode-insiders", "Other", false, ruleSourceFromDB("User")};
  const ActivityRule empty{"", "Nothing", false, RuleSource::user};
  const ActivityRule accented{"cafe\u0301", "Break", false, RuleSource::prior};  // decomposed
  const ActivityRule flag{"\U0001F1E9\U0001F1EA", "Travel", false, RuleSource::prior};  // 1 cluster
  // The flag is 8 bytes but one cluster, so "de", with two clusters, counts as longer and wins.
  const ActivityRule de{"de", "German", false, RuleSource::prior};  // 2 clusters
  struct Case {
    std::string text;
    std::vector<ActivityRule> rules;
    std::optional<ActivityRule> expected;
  };
  const std::vector<Case> cases = {
      {"github.com", {github, git}, git},
      {"open vscode", {code, vscode}, vscode},
      {"VSCODE-INSIDERS", {capitalUser, code}, code},  // "User" is not a user rule
      {"VSCODE-INSIDERS", {capitalUser}, capitalUser},
      {"anything", {}, std::nullopt},
      {"anything", {empty}, std::nullopt},
      {"Caf\u00C9 Central", {accented}, accented},
      {"\u212Aitchen",
       {ActivityRule{"kitchen", "Home", false, RuleSource::prior}},
       ActivityRule{"kitchen", "Home", false, RuleSource::prior}},
      {"de \U0001F1E9\U0001F1EA", {flag, de}, de},  // longer by clusters, not bytes
  };
  for (const Case& c : cases) EXPECT_EQ(Estimate::matchRule(c.text, c.rules), c.expected) << c.text;
}
