#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// ASCII-only character rules, for texts that are mostly ASCII and for keys that must fold
// the same way in every locale. Bytes of 0x80 and above are never letters or digits here
// and are never changed: text beyond ASCII goes through Unicode.h.
namespace tavro::Ascii {

constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLetter(char c) { return isUpper(c) || (c >= 'a' && c <= 'z'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Every byte is below 0x80.
inline bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII letters lower-cased, every other byte as it is.
inline std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = toLower(c);
  return out;
}

// Equal length and equal bytes once ASCII letters are folded.
inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return toLower(x) == toLower(y);
         });
}

}  // namespace tavro::Ascii
