/*
 * Checks Format and the UIFormat functions under the German LC_NUMERIC that the test main sets,
 * then the row texts Format builds and how outside() treats external text. The first test first
 * proves that the C library really writes a decimal comma here. Its later expectations of a
 * decimal point therefore show that the formatters ignore the locale, rather than passing merely
 * because the process runs under the C locale. Format's numeric methods are checked to give the
 * same texts as UIFormat for the same inputs.
 */
#include "design/Format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "core/UIFormat.h"

namespace tavro {
namespace {

TEST(FormatTest, NumbersIgnoreTheUserLocale) {
  // The process runs as a Qt app under de_DE.UTF-8 (see main): a C format would say "1,5".
  const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
  // Passing nullptr only queries the current locale and changes nothing.
  ASSERT_NE(numeric, nullptr);
  // Without the locale, the later checks could pass under the C locale and prove nothing, so the
  // test stops here.
  ASSERT_EQ(std::string(numeric), "de_DE.UTF-8") << "the de_DE.UTF-8 locale is not installed";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
  ASSERT_STREQ(buffer, "1,5");

  EXPECT_EQ(UIFormat::bytes(1536), "1.5 KB");
  EXPECT_EQ(UIFormat::bytes(1'048'575), "1024.0 KB");
  EXPECT_EQ(UIFormat::bytes(5LL << 30), "5120.0 MB");
  EXPECT_EQ(UIFormat::bytes(-2048), "-2048 B");
  EXPECT_EQ(UIFormat::dur(5'400'000), "1h 30m");
  EXPECT_EQ(UIFormat::dur(29'999), "<1m");
  EXPECT_EQ(UIFormat::elapsed(36'061'000), "10:01:01");
  // 360'000'000'000 ms is 100000 h, and the hours field simply grows wider.
  EXPECT_EQ(UIFormat::elapsed(360'000'000'000), "100000:00:00");

  Format format;
  EXPECT_EQ(format.bytes(1536), QStringLiteral("1.5 KB"));
  EXPECT_EQ(format.bytes(1'048'576), QStringLiteral("1.0 MB"));
  EXPECT_EQ(format.dur(-30'000), QStringLiteral("-1m"));
  EXPECT_EQ(format.elapsed(3'600'000), QStringLiteral("1:00:00"));
}

TEST(FormatTest, RowTexts) {
  Format format;
  // With an empty title, the second argument is used with its first letter upper-cased. This
  // includes a letter outside the 16-bit range, which QString holds as a surrogate pair. A
  // non-empty title is returned as it is.
  EXPECT_EQ(format.segmentTitle(QString(), QStringLiteral("coding")), QStringLiteral("Coding"));
  EXPECT_EQ(format.segmentTitle(QString(), QStringLiteral("éclair")), QStringLiteral("Éclair"));
  EXPECT_EQ(format.segmentTitle(QString(), QString::fromUtf8("\U00010428x")),
            QString::fromUtf8("\U00010400x"));  // a letter beyond the 16-bit range
  EXPECT_EQ(format.segmentTitle(QStringLiteral("Title"), QStringLiteral("coding")),
            QStringLiteral("Title"));
  // A status of 0 reads "ERR", and other codes print as their number.
  EXPECT_EQ(format.status(0), QStringLiteral("ERR"));
  EXPECT_EQ(format.status(404), QStringLiteral("404"));
  // The method and the first space after it are dropped, and any further spaces stay. A string of
  // only spaces comes back unchanged.
  EXPECT_EQ(format.requestPath(QStringLiteral("POST  /x")), QStringLiteral(" /x"));
  EXPECT_EQ(format.requestPath(QStringLiteral("   ")), QStringLiteral("   "));
  EXPECT_EQ(format.requestPath(QStringLiteral("OPTIONS *")), QStringLiteral("*"));
}

TEST(FormatTest, OutsideTextLosesItsDirectionalControls) {
  // The controls are written as code points: in a literal they would reorder this file too.
  const auto u = [](char16_t code) { return QString(QChar(code)); };
  // FSI and PDI form the isolate pair that outside() wraps around text with right-to-left letters.
  const QString fsi = u(0x2068);
  const QString pdi = u(0x2069);
  const QString hebrew = QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD");
  struct Case {
    const char* what;
    QString in;
    QString out;
  };
  // Embedding, override and isolate controls are removed, along with their pops. A mark such as
  // U+200E stays. Text with right-to-left letters is stripped first and then wrapped in exactly
  // one FSI…PDI pair, so an isolate in the input never nests. Markup is returned as literal text.
  const std::vector<Case> cases = {
      {"plain text unchanged", QStringLiteral("Billing platform"),
       QStringLiteral("Billing platform")},
      {"empty stays empty", QString(), QString()},
      {"an override does not reverse a file name", u(0x202E) + QStringLiteral("gnp.exe"),
       QStringLiteral("gnp.exe")},
      {"an override closed by its pop",
       QStringLiteral("a") + u(0x202E) + QStringLiteral("cod") + u(0x202C) + QStringLiteral(".sh"),
       QStringLiteral("acod.sh")},
      {"embeddings and isolates go too",
       u(0x202A) + "a" + u(0x202B) + "b" + u(0x202D) + "c" + u(0x2066) + "d" + u(0x2067) + "e" +
           fsi + "f" + pdi,
       QStringLiteral("abcdef")},
      {"right-to-left letters are isolated", hebrew, fsi + hebrew + pdi},
      {"an isolate inside them is not kept", u(0x2067) + hebrew, fsi + hebrew + pdi},
      {"a mark stays", QStringLiteral("a") + u(0x200E) + "b",
       QStringLiteral("a") + u(0x200E) + "b"},
      {"right-to-left letters beyond 16 bits", QString::fromUtf8("x\U00010800"),
       fsi + QString::fromUtf8("x\U00010800") + pdi},
      {"markup is text", QStringLiteral("<b>bold</b>"), QStringLiteral("<b>bold</b>")},
  };
  Format format;
  for (const auto& c : cases) {
    // Each row's description names the failing case.
    EXPECT_EQ(format.outside(c.in), c.out) << c.what;
  }
}

}  // namespace
}  // namespace tavro
