#include "design/Format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "core/UIFormat.h"

namespace tavro {
namespace {

TEST(FormatTest, NumbersIgnoreTheUserLocale) {
  // The process runs as a Qt app under de_DE.UTF-8 (see main): a C format would say "1,5".
  const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(numeric, nullptr);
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
  EXPECT_EQ(UIFormat::elapsed(360'000'000'000), "100000:00:00");

  Format format;
  EXPECT_EQ(format.bytes(1536), QStringLiteral("1.5 KB"));
  EXPECT_EQ(format.bytes(1'048'576), QStringLiteral("1.0 MB"));
  EXPECT_EQ(format.dur(-30'000), QStringLiteral("-1m"));
  EXPECT_EQ(format.elapsed(3'600'000), QStringLiteral("1:00:00"));
}

TEST(FormatTest, RowTexts) {
  Format format;
  EXPECT_EQ(format.segmentTitle(QString(), QStringLiteral("coding")), QStringLiteral("Coding"));
  EXPECT_EQ(format.segmentTitle(QString(), QStringLiteral("éclair")), QStringLiteral("Éclair"));
  EXPECT_EQ(format.segmentTitle(QString(), QString::fromUtf8("\U00010428x")),
            QString::fromUtf8("\U00010400x"));  // a letter beyond the 16-bit range
  EXPECT_EQ(format.segmentTitle(QStringLiteral("Title"), QStringLiteral("coding")),
            QStringLiteral("Title"));
  EXPECT_EQ(format.status(0), QStringLiteral("ERR"));
  EXPECT_EQ(format.status(404), QStringLiteral("404"));
  EXPECT_EQ(format.requestPath(QStringLiteral("POST  /x")), QStringLiteral(" /x"));
  EXPECT_EQ(format.requestPath(QStringLiteral("   ")), QStringLiteral("   "));
  EXPECT_EQ(format.requestPath(QStringLiteral("OPTIONS *")), QStringLiteral("*"));
}

}  // namespace
}  // namespace tavro
