#include "domain/Sanitizer.h"

#include <array>
#include <vector>

#include "text/Ascii.h"
#include "text/Unicode.h"

namespace tavro::Sanitizer {

namespace {

bool isKeptPunctuation(std::string_view cluster) {
  return cluster.size() == 1 && (cluster[0] == '-' || cluster[0] == '_' || cluster[0] == '.' ||
                                 cluster[0] == '@' || cluster[0] == '+' || cluster[0] == '/');
}

bool isKeptCluster(std::string_view cluster) {
  if (cluster.size() == 1) {
    const char c = cluster[0];
    if (static_cast<unsigned char>(c) < 0x80) {
      return Ascii::isLetter(c) || Ascii::isDigit(c) || isKeptPunctuation(cluster);
    }
  }
  return Unicode::isLetterOrNumber(Unicode::firstScalar(cluster));
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

std::string_view withoutTrailingFullStops(std::string_view s) {
  while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  return s;
}

// Cloud access-key ids are exactly 20 letters and digits; a bare prefix would also catch
// ordinary words such as "Asia-Pacific". The length is the id's own: white space glued to
// it (a line break, a no-break space) ends it, and punctuation after it is not counted.
bool isAccessKeyId(std::string_view v) {
  std::size_t end = v.size();
  Unicode::forEachScalar(v, [&](char32_t c, std::size_t offset, std::size_t) {
    if (!Unicode::isWhiteSpace(c)) return true;
    end = offset;
    return false;
  });
  const std::string_view id = withoutTrailingFullStops(trimTok(v.substr(0, end)));
  if (id.size() != 20) return false;
  for (char c : id) {
    if (!Ascii::isLetter(c) && !Ascii::isDigit(c)) return false;
  }
  return true;
}

// Judges one token as split at spaces; the caller has already checked it is not empty.
bool judge(std::string_view token) {
  std::string repaired;
  if (!Unicode::isValidUtf8(token)) {
    repaired = Unicode::repairUtf8(token);
    token = repaired;
  }
  const std::string_view t = trimTok(token);
  if (t.size() < 6) return false;
  const auto eq = t.rfind('=');
  const std::string_view v = eq == std::string_view::npos ? t : t.substr(eq + 1);
  if (isEmail(t) || isKeyPrefixed(v)) return true;
  // Trimming keeps ".", so a secret that ends a sentence would otherwise slip through
  // the two character-class tests.
  const std::string_view body = withoutTrailingFullStops(v);
  if (isLongOpaque(body) || isJsonWebToken(body)) return true;
  // An unsigned token ends in the full stop before its empty signature.
  return body.size() < v.size() && isJsonWebToken(v.substr(0, body.size() + 1));
}

}  // namespace

std::string_view trimTok(std::string_view token) {
  if (token.empty()) return token;
  if (Ascii::isAscii(token)) {
    // In ASCII every byte is its own cluster except CR LF, and neither CR nor LF is kept.
    std::size_t b = 0;
    std::size_t e = token.size();
    while (b < e && !isKeptCluster(token.substr(b, 1))) ++b;
    while (e > b && !isKeptCluster(token.substr(e - 1, 1))) --e;
    return token.substr(b, e - b);
  }
  const std::vector<std::size_t> bounds = Unicode::graphemeBoundaries(token);
  std::size_t first = 0;
  std::size_t last = bounds.size() - 1;  // clusters are [bounds[i], bounds[i+1])
  while (first < last &&
         !isKeptCluster(token.substr(bounds[first], bounds[first + 1] - bounds[first]))) {
    ++first;
  }
  while (last > first &&
         !isKeptCluster(token.substr(bounds[last - 1], bounds[last] - bounds[last - 1]))) {
    --last;
  }
  return token.substr(bounds[first], bounds[last] - bounds[first]);
}

bool isEmail(std::string_view t) {
  const auto at = t.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  const std::string_view domain = t.substr(at + 1);
  return domain.find('.') != std::string_view::npos && domain.front() != '.';
}

bool isKeyPrefixed(std::string_view v) {
  if (v.size() < 8) return false;
  // Full lower-casing only matters for text outside ASCII (the Kelvin sign lowers to "k").
  const std::string lowered = Ascii::isAscii(v) ? Ascii::lower(v.substr(0, 16)) : Unicode::lower(v);
  static constexpr std::array<std::string_view, 9> kPlain = {
      "sk-", "rk-", "pk-", "ghp_", "gho_", "ghs_", "ghu_", "github_pat_", "aiza",
  };
  for (std::string_view p : kPlain) {
    if (startsWith(lowered, p)) return true;
  }
  if (startsWith(lowered, "ya29.") || startsWith(lowered, "bearer")) return true;
  if (startsWith(lowered, "akia") || startsWith(lowered, "asia")) return isAccessKeyId(v);
  // Chat tokens carry a kind letter and a separator after the prefix ("xoxb-", "xoxe.");
  // "xoxoxoxo" is a word, not a token.
  if (startsWith(lowered, "xox") && lowered.size() >= 5) {
    const char kind = lowered[3];
    const char sep = lowered[4];
    return kind >= 'a' && kind <= 'z' && (sep == '-' || sep == '.');
  }
  return false;
}

bool isLongOpaque(std::string_view v) {
  if (v.size() < 32) return false;
  bool letter = false;
  bool digit = false;
  for (char c : v) {
    if (Ascii::isLetter(c)) {
      letter = true;
    } else if (Ascii::isDigit(c)) {
      digit = true;
    } else if (c != '-' && c != '_') {
      return false;
    }
  }
  return letter && digit;
}

bool isJsonWebToken(std::string_view v) {
  if (v.size() < 32) return false;
  if (!((v[0] == 'e' || v[0] == 'E') && (v[1] == 'y' || v[1] == 'Y') &&
        (v[2] == 'j' || v[2] == 'J'))) {
    return false;
  }
  // Lengths of the dot-separated parts; more than five is no token.
  std::array<std::size_t, 5> lengths{};
  std::size_t parts = 1;
  for (char c : v) {
    if (c == '.') {
      if (parts == lengths.size()) return false;
      ++parts;
    } else if (Ascii::isLetter(c) || Ascii::isDigit(c) || c == '-' || c == '_') {
      ++lengths[parts - 1];
    } else {
      return false;
    }
  }
  // Signed: header.payload.signature, where an unsigned token has an empty signature.
  // Encrypted: header.key.iv.ciphertext.tag, where direct encryption has an empty key.
  if (parts == 3) return lengths[0] > 0 && lengths[1] > 0;
  return parts == 5 && lengths[0] > 0 && lengths[3] > 0;
}

bool wouldRedact(std::string_view token) { return !token.empty() && judge(token); }

std::string redactSecrets(std::string_view text) {
  std::string out;
  bool replaced = false;
  std::size_t start = 0;
  while (true) {
    const auto space = text.find(' ', start);
    const std::size_t end = space == std::string_view::npos ? text.size() : space;
    const std::string_view token = text.substr(start, end - start);
    if (wouldRedact(token)) {
      if (!replaced) {
        out.reserve(text.size());
        out.append(text.substr(0, start));
        replaced = true;
      }
      out.append(kMarker);
    } else if (replaced) {
      out.append(token);
    }
    if (space == std::string_view::npos) break;
    if (replaced) out.push_back(' ');
    start = space + 1;
  }
  return replaced ? out : std::string(text);
}

}  // namespace tavro::Sanitizer
