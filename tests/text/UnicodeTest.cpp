/*
 * Checks the Unicode text helpers: UTF-8 repair and validation, full case mapping, NFC and
 * canonical comparison, trimming by the White_Space property, and counting and prefixing by scalar
 * or grapheme cluster. The constants give one composed and one decomposed accented letter, a
 * multi-scalar emoji cluster and the replacement character's bytes.
 */
#include "text/Unicode.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavro;

namespace {

const std::string kDecomposedE = "e\xCC\x81";  // e + U+0301
const std::string kComposedE = "\xC3\xA9";     // U+00E9
const std::string kFamily =                    // man ZWJ woman ZWJ girl: one cluster
    "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
const std::string kFFFD = "\xEF\xBF\xBD";

}  // namespace

// A truncated sequence becomes one replacement character. An encoded surrogate or an overlong form
// becomes one replacement per byte, and a genuine U+FFFD passes through unchanged.
TEST(Unicode, RepairReplacesEachIllFormedSequence) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a\xFF"
       "b",
       "a" + kFFFD + "b"},
      {"\xC3", kFFFD},                          // truncated two-byte sequence
      {"\xE2\x82", kFFFD},                      // truncated three-byte: one maximal subpart
      {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},  // encoded surrogate
      {"\xC0\xAF", kFFFD + kFFFD},              // overlong
      {kFFFD, kFFFD},                           // a real U+FFFD stays one
      {kFamily, kFamily},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Unicode::repairUtf8(c.in), c.out) << c.in;
    EXPECT_TRUE(Unicode::isValidUtf8(Unicode::repairUtf8(c.in)));
    // Input is valid exactly when repair leaves it unchanged, and repaired output is always valid.
    EXPECT_EQ(Unicode::isValidUtf8(c.in), c.in == c.out);
  }
}

// Mapping is full rather than one-to-one, so the uppercase of "straße" grows by one letter and the
// lowercase of İ becomes two scalars. Final sigma depends on position in the word, and ill-formed
// bytes are repaired before mapping.
TEST(Unicode, CaseMappingIsFullAndLocaleIndependent) {
  struct Case {
    std::string in, lower, upper;
  } cases[] = {
      {"ABC xyz", "abc xyz", "ABC XYZ"},
      {"\xC4\xB0", "i\xCC\x87", "\xC4\xB0"},  // İ lowers to i + combining dot
      {"\xE2\x84\xAA", "k", "\xE2\x84\xAA"},  // Kelvin sign
      {"stra\xC3\x9F"
       "e",
       "stra\xC3\x9F"
       "e",
       "STRASSE"},
      {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x82",
       "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3"},  // final sigma
      {"a\xFF", "a" + kFFFD, "A" + kFFFD},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Unicode::lower(c.in), c.lower) << c.in;
    EXPECT_EQ(Unicode::upper(c.in), c.upper) << c.in;
  }
}

TEST(Unicode, NormalisationComposesAndComparesCanonically) {
  EXPECT_EQ(Unicode::nfc(kDecomposedE), kComposedE);
  EXPECT_EQ(Unicode::nfc(kComposedE), kComposedE);
  EXPECT_TRUE(Unicode::canonicallyEqual("caf" + kDecomposedE, "caf" + kComposedE));
  // Plain "e" is not canonically equal to the accented letter; only the composed and decomposed
  // forms of the same letter are.
  EXPECT_FALSE(Unicode::canonicallyEqual("cafe", "caf" + kComposedE));
}

// Trimming follows the White_Space property, so no-break, line-separator and ideographic spaces
// are stripped. A zero-width space is not White_Space and stays, and text made only of white space
// trims to empty.
TEST(Unicode, TrimUsesTheWhiteSpaceProperty) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  a b  ", "a b"},
      {"\t\n a \r\n", "a"},
      {"\xC2\xA0"
       "a\xC2\xA0",
       "a"},  // U+00A0
      {"\xE2\x80\xA8"
       "a\xE3\x80\x80",
       "a"},  // U+2028, U+3000
      {"\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a"},  // U+200B is not White_Space
      {" \xC2\xA0 ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Unicode::trim(c.in), c.out) << c.in;
  EXPECT_TRUE(Unicode::isWhiteSpace(0x85));
  EXPECT_FALSE(Unicode::isWhiteSpace(0x200B));
}

// A decomposed accent is two scalars but one cluster, and the family emoji is five scalars in one
// cluster. CR LF is one cluster, and an ill-formed byte counts as one of each.
TEST(Unicode, CountsAndCutsByScalarAndGrapheme) {
  struct Case {
    std::string text;
    std::size_t scalars, graphemes;
  } cases[] = {
      {"", 0, 0},
      {"abc", 3, 3},
      {"caf" + kDecomposedE, 5, 4},
      {kFamily, 5, 1},
      {"\r\n", 2, 1},
      {"a\xFF"
       "b",
       3, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Unicode::scalarCount(c.text), c.scalars) << c.text;
    EXPECT_EQ(Unicode::graphemeCount(c.text), c.graphemes) << c.text;
  }
  // A grapheme prefix keeps whole clusters, while a scalar prefix of 4 cuts the accent off. A
  // count past the end returns everything, and 0 returns empty.
  EXPECT_EQ(Unicode::graphemePrefix("caf" + kDecomposedE + "s", 4), "caf" + kDecomposedE);
  EXPECT_EQ(Unicode::scalarPrefix("caf" + kDecomposedE + "s", 4), "cafe");
  EXPECT_EQ(Unicode::graphemePrefix(kFamily + "x", 1), kFamily);
  EXPECT_EQ(Unicode::graphemePrefix("ab", 5), "ab");
  EXPECT_EQ(Unicode::graphemePrefix("ab", 0), "");
  EXPECT_EQ(Unicode::scalarPrefix("\xF0\x9F\x98\x80"
                                  "b",
                                  1),
            "\xF0\x9F\x98\x80");
}
