#include "domain/Sanitizer.h"

#include <algorithm>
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

bool isBase64UrlOrDot(char c) {
  return Ascii::isLetter(c) || Ascii::isDigit(c) || c == '-' || c == '_' || c == '.';
}

bool startsLikeJwtPart(std::string_view s) {
  return s.size() >= 3 && (s[0] == 'e' || s[0] == 'E') && (s[1] == 'y' || s[1] == 'Y') &&
         (s[2] == 'j' || s[2] == 'J');
}

// A token whose pieces were joined again: a signed one whose payload is a JSON object too
// ("eyJ", as every signed token's is), or an encrypted one with all five parts. Prose that
// only happens to follow a header and a dot has no second "eyJ".
bool isJoinedJsonWebToken(std::string_view body) {
  const std::string_view whole = withoutTrailingFullStops(body);
  std::string_view token = whole;
  if (!isJsonWebToken(token)) {
    if (whole.size() == body.size()) return false;
    token = body.substr(0, whole.size() + 1);  // unsigned: the dot before the empty signature
    if (!isJsonWebToken(token)) return false;
  }
  const auto firstDot = token.find('.');
  return std::count(token.begin(), token.end(), '.') == 4 ||
         startsLikeJwtPart(token.substr(firstDot + 1));
}

// A piece of a long base64url part: digits among letters, or a capital after a small
// letter, as ordinary words seldom have.
bool looksLikeFragment(std::string_view piece) {
  bool letter = false;
  bool digit = false;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    letter = letter || Ascii::isLetter(c);
    digit = digit || Ascii::isDigit(c);
    if (i > 0 && Ascii::isUpper(c) && piece[i - 1] >= 'a' && piece[i - 1] <= 'z') return true;
  }
  return letter && digit;
}

// The number of tokens from `first` on that are one JSON Web Token read with spaces in it,
// or 0. The first token holds the header ("eyJ", possibly after "name="); each next one is
// taken while it is made of the token's characters and either touches a dot of the token
// or looks like a piece of a part. Punctuation ends the run: before a piece it leaves the
// piece out, after one it makes that piece the last.
std::size_t splitTokenLength(const std::vector<std::string_view>& tokens, std::size_t first) {
  const std::string_view head = trimTok(tokens[first]);
  const auto eq = head.rfind('=');
  const std::string_view value = eq == std::string_view::npos ? head : head.substr(eq + 1);
  if (!startsLikeJwtPart(value) || !std::all_of(value.begin(), value.end(), isBase64UrlOrDot)) {
    return 0;
  }
  if (head.data() + head.size() != tokens[first].data() + tokens[first].size()) return 0;
  std::string body(value);
  std::size_t count = 1;
  std::size_t joined = 0;
  for (std::size_t i = first + 1; i < tokens.size(); ++i) {
    const std::string_view raw = tokens[i];
    const std::string_view piece = trimTok(raw);
    if (piece.empty() || piece.data() != raw.data() ||
        !std::all_of(piece.begin(), piece.end(), isBase64UrlOrDot)) {
      break;
    }
    const bool touchesDot = body.back() == '.' || piece.front() == '.';
    if (!touchesDot && !looksLikeFragment(piece)) break;
    body.append(piece);
    ++count;
    if (isJoinedJsonWebToken(body)) joined = count;
    if (piece.size() != raw.size()) break;
  }
  return joined;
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

std::string redactScreenText(std::string_view text) {
  // Most screens show no token at all: then this is the one-word rule at its own cost.
  bool header = false;
  for (std::size_t i = 0; !header && i + 3 <= text.size(); ++i) {
    header = startsLikeJwtPart(text.substr(i, 3));
  }
  if (!header) return redactSecrets(text);
  std::vector<std::string_view> tokens;
  for (std::size_t start = 0;;) {
    const auto space = text.find(' ', start);
    tokens.push_back(text.substr(
        start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  std::string out;
  out.reserve(text.size());
  bool replaced = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) out.push_back(' ');
    if (const std::size_t n = splitTokenLength(tokens, i); n > 0) {
      out.append(kMarker);
      replaced = true;
      i += n - 1;
    } else if (wouldRedact(tokens[i])) {
      out.append(kMarker);
      replaced = true;
    } else {
      out.append(tokens[i]);
    }
  }
  return replaced ? out : std::string(text);
}

}  // namespace tavro::Sanitizer
