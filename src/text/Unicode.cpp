/*
 * Implements the UTF-8 helpers on top of ICU: text is first checked or repaired with repairUtf8,
 * then handed to ICU's normalizer, case mapping or grapheme break iterator, and converted back to
 * UTF-8. Each thread reuses one grapheme iterator, attached to a UText over the bytes for one call
 * and detached again before the UText closes. When ICU cannot create the iterator or open the
 * text, counts and boundaries fall back to scalar values, and prefixes fall back to the whole
 * text.
 */
#include "text/Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <memory>

#include "text/Ascii.h"

namespace tavro::Unicode {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Writes the repaired copy into the caller's `storage` and returns a reference to it, so the
// result lives exactly as long as that local string.
const std::string& validated(std::string_view text, std::string& storage) {
  storage = repairUtf8(text);
  return storage;
}

std::string toUtf8(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

// A grapheme break iterator is costly to create; each thread keeps one.
icu::BreakIterator* graphemeIterator() {
  // Built on first use in each thread; a failed creation leaves it null for the rest of that
  // thread's life, and callers then take their fallbacks.
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) it.reset();
    return it;
  }();
  // The analyzer takes the thread-local for an automatic variable freed on return.
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDelete)
  return iterator.get();
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    // ASCII bytes are stepped over without decoding, the common case.
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    // U8_NEXT yields a negative code point for an ill-formed sequence.
    if (c < 0) return false;
  }
  return true;
}

std::string repairUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  forEachScalar(text, [&](char32_t c, std::size_t offset, std::size_t length) {
    // forEachScalar reports every ill-formed sequence as U+FFFD too, so only a three-byte EF BF BD
    // already in the text is copied; anything else reported as U+FFFD is replaced.
    if (c == 0xFFFD && !(length == 3 && text.compare(offset, 3, kReplacement) == 0)) {
      out += kReplacement;
    } else {
      out.append(text.substr(offset, length));
    }
    return true;
  });
  return out;
}

std::string nfc(std::string_view text) {
  std::string storage;
  const std::string& valid = validated(text, storage);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return valid;
  const auto u = icu::UnicodeString::fromUTF8(valid);
  // Already-normalized text, the usual case, is returned without the normalize round trip; every
  // ICU failure also returns the repaired text.
  if (normalizer->isNormalized(u, status) && U_SUCCESS(status)) return valid;
  status = U_ZERO_ERROR;
  const icu::UnicodeString normalized = normalizer->normalize(u, status);
  return U_SUCCESS(status) ? toUtf8(normalized) : valid;
}

// Byte-equal texts skip both normalizations.
bool canonicallyEqual(std::string_view a, std::string_view b) { return a == b || nfc(a) == nfc(b); }

bool canonicallyEqualOptional(const std::optional<std::string>& a,
                              const std::optional<std::string>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || canonicallyEqual(*a, *b);
}

bool canonicallyEqualLists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!canonicallyEqual(a[i], b[i])) return false;
  }
  return true;
}

std::string lower(std::string_view text) {
  std::string storage;
  auto u = icu::UnicodeString::fromUTF8(validated(text, storage));
  return toUtf8(u.toLower(icu::Locale::getRoot()));
}

std::string upper(std::string_view text) {
  std::string storage;
  auto u = icu::UnicodeString::fromUTF8(validated(text, storage));
  return toUtf8(u.toUpper(icu::Locale::getRoot()));
}

bool isWhiteSpace(char32_t scalar) {
  return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_WHITE_SPACE) != 0;
}

std::string trim(std::string_view text) {
  // begin == text.size() marks that no non-white scalar was seen yet; an empty or all-white text
  // leaves begin at the size and end at 0, giving an empty result. For "  ab\t", begin is 2 and
  // end 4, keeping "ab".
  std::size_t begin = text.size();
  std::size_t end = 0;
  forEachScalar(text, [&](char32_t c, std::size_t offset, std::size_t length) {
    if (!isWhiteSpace(c)) {
      if (begin == text.size()) begin = offset;
      end = offset + length;
    }
    return true;
  });
  if (begin >= end) return {};
  std::string_view kept = text.substr(begin, end - begin);
  return repairUtf8(kept);
}

std::size_t scalarCount(std::string_view text) {
  std::size_t count = 0;
  forEachScalar(text, [&](char32_t, std::size_t, std::size_t) {
    ++count;
    return true;
  });
  return count;
}

std::string scalarPrefix(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  std::size_t seen = 0;
  forEachScalar(text, [&](char32_t, std::size_t offset, std::size_t length) {
    // Stops before the scalar after the count-th, so count 0 keeps nothing and a count past the
    // end keeps the whole text.
    if (seen == count) return false;
    ++seen;
    end = offset + length;
    return true;
  });
  std::string_view kept = text.substr(0, end);
  return repairUtf8(kept);
}

std::size_t graphemePrefixBytes(std::string_view text, std::size_t count) {
  if (count == 0 || text.empty()) return 0;
  icu::BreakIterator* it = graphemeIterator();
  // Without an iterator the whole text counts as the prefix.
  if (it == nullptr) return text.size();
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return text.size();
  it->setText(ut, status);
  std::size_t end = text.size();
  std::size_t seen = 0;
  if (U_SUCCESS(status)) {
    // next() returns the byte offset after each cluster in turn, so the count-th one ends the
    // prefix; when fewer clusters exist, end stays at text.size().
    for (int32_t pos = it->next(); pos != icu::BreakIterator::DONE; pos = it->next()) {
      if (++seen == count) {
        end = static_cast<std::size_t>(pos);
        break;
      }
    }
  }
  // Detach the iterator from the UText before closing it.
  icu::UnicodeString empty;
  it->setText(empty);
  utext_close(ut);
  return end;
}

std::size_t graphemeCount(std::string_view text) {
  if (text.empty()) return 0;
  // Plain ASCII is one cluster a byte but CR LF; most text takes this path.
  if (Ascii::isAscii(text)) {
    std::size_t n = text.size();
    for (std::size_t i = 1; i < text.size(); ++i) {
      // For "a\r\nb" the four bytes give 3 clusters.
      if (text[i - 1] == '\r' && text[i] == '\n') --n;
    }
    return n;
  }
  std::string storage;
  const std::string& valid = validated(text, storage);
  icu::BreakIterator* it = graphemeIterator();
  // Without ICU each scalar counts as one cluster.
  if (it == nullptr) return scalarCount(valid);
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, valid.data(), static_cast<int64_t>(valid.size()), &status);
  if (U_FAILURE(status)) return scalarCount(valid);
  it->setText(ut, status);
  std::size_t count = 0;
  if (U_SUCCESS(status)) {
    while (it->next() != icu::BreakIterator::DONE) ++count;
  }
  icu::UnicodeString empty;
  it->setText(empty);
  utext_close(ut);
  return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
  std::string storage;
  const std::string& valid = validated(text, storage);
  // The byte length is measured on the repaired text, so the cut falls between clusters of the
  // same bytes it is taken from.
  return valid.substr(0, graphemePrefixBytes(valid, count));
}

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
  std::vector<std::size_t> out{0};
  if (text.empty()) return out;
  // Plain ASCII breaks between every two bytes except CR LF; most text takes this path.
  if (Ascii::isAscii(text)) {
    out.reserve(text.size() + 1);
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (!(text[i - 1] == '\r' && text[i] == '\n')) out.push_back(i);
    }
    out.push_back(text.size());
    return out;
  }
  icu::BreakIterator* it = graphemeIterator();
  UErrorCode status = U_ZERO_ERROR;
  // Unlike the other grapheme functions, the text is not repaired here, so the offsets index the
  // caller's own bytes.
  UText* ut = it == nullptr ? nullptr
                            : utext_openUTF8(nullptr, text.data(),
                                             static_cast<int64_t>(text.size()), &status);
  if (ut == nullptr || U_FAILURE(status)) {
    if (ut != nullptr) utext_close(ut);
    // Fallback: one boundary at the start of each scalar after the first.
    forEachScalar(text, [&](char32_t, std::size_t offset, std::size_t length) {
      if (offset > 0) out.push_back(offset);
      (void)length;
      return true;
    });
    out.push_back(text.size());
    return out;
  }
  it->setText(ut, status);
  if (U_SUCCESS(status)) {
    for (int32_t pos = it->next(); pos != icu::BreakIterator::DONE; pos = it->next()) {
      out.push_back(static_cast<std::size_t>(pos));
    }
  }
  icu::UnicodeString empty;
  it->setText(empty);
  utext_close(ut);
  // Keeps the trailing text.size() even when setText failed and no boundary was read.
  if (out.back() != text.size()) out.push_back(text.size());
  return out;
}

char32_t firstScalar(std::string_view text) {
  char32_t first = 0;
  forEachScalar(text, [&](char32_t c, std::size_t, std::size_t) {
    first = c;
    // Returning false stops after the first scalar; empty text leaves 0.
    return false;
  });
  return first;
}

bool isLetterOrNumber(char32_t scalar) {
  const auto c = static_cast<UChar32>(scalar);
  return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) != 0 ||
         u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace tavro::Unicode
