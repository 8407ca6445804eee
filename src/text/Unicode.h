#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <unicode/utf8.h>
#include <vector>

// Unicode helpers over UTF-8 text, backed by ICU. Every function accepts any bytes:
// invalid UTF-8 is read as if repaired with repairUtf8 first.
namespace tavro::Unicode {

// Calls fn(scalar, byteOffset, byteLength) for every scalar of `text`; an ill-formed
// sequence comes as U+FFFD. fn may return false to stop early.
template <typename Fn>
void forEachScalar(std::string_view text, Fn&& fn) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    const char32_t scalar = c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c);
    const auto offset = static_cast<std::size_t>(start);
    const auto bytes = static_cast<std::size_t>(i - start);
    if constexpr (std::is_same_v<decltype(fn(scalar, offset, bytes)), bool>) {
      if (!fn(scalar, offset, bytes)) return;
    } else {
      fn(scalar, offset, bytes);
    }
  }
}

bool isValidUtf8(std::string_view text);

// Replaces every ill-formed sequence (maximal subpart) with U+FFFD; valid text comes back
// as it is (cheaply).
std::string repairUtf8(std::string_view text);

// Canonical composition (NFC).
std::string nfc(std::string_view text);

// Canonically equivalent texts compare equal ("é" composed or decomposed).
bool canonicallyEqual(std::string_view a, std::string_view b);
// The same for an optional text (absent equals only absent) and for lists (item by item).
bool canonicallyEqualOptional(const std::optional<std::string>& a,
                              const std::optional<std::string>& b);
bool canonicallyEqualLists(const std::vector<std::string>& a, const std::vector<std::string>& b);

// Full case mapping in the root locale (never the user's locale): "İ" lowers to "i̇",
// "ß" uppers to "SS", the Kelvin sign lowers to "k".
std::string lower(std::string_view text);
std::string upper(std::string_view text);

// The White_Space property (U+0020, tab, line breaks, U+00A0, U+2028, ...).
bool isWhiteSpace(char32_t scalar);

// Removes White_Space scalars from both ends.
std::string trim(std::string_view text);

// Counts and prefixes in Unicode scalar values.
std::size_t scalarCount(std::string_view text);
std::string scalarPrefix(std::string_view text, std::size_t count);

// Counts and prefixes in extended grapheme clusters (what a reader sees as a character).
std::size_t graphemeCount(std::string_view text);
std::string graphemePrefix(std::string_view text, std::size_t count);

// Byte length of the longest prefix holding at most `count` grapheme clusters.
std::size_t graphemePrefixBytes(std::string_view text, std::size_t count);

// Byte offsets where each extended grapheme cluster starts, followed by text.size().
// Empty text gives {0}. Invalid UTF-8 is split as ICU reads it (one cluster per bad byte).
std::vector<std::size_t> graphemeBoundaries(std::string_view text);

// The first scalar of the text (U+FFFD for an ill-formed start); 0 for empty text.
char32_t firstScalar(std::string_view text);

// A letter or a number as character classes count them: the Alphabetic property, or
// any numeric type (decimal, digit or numeric).
bool isLetterOrNumber(char32_t scalar);

}  // namespace tavro::Unicode
