#include "domain/Sanitizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavro;

namespace {

struct Case {
  std::string input;
  std::string expected;
};

const std::string kOpaque32 = "abcdefghijklmnopqrstuvwxyz123456";  // exactly 32 bytes
const std::string kJwt =
    "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U";

std::vector<Case> redactionCases() {
  return {
      // Nothing to do: the input comes back byte for byte, runs of spaces included.
      {"", ""},
      {"   ", "   "},
      {"plain  words here ", "plain  words here "},
      // E-mail: the 6-byte minimum after trimming, punctuation taken along.
      {"a@b.c", "a@b.c"},
      {"ab@b.c", "[redacted]"},
      {"mail (john@example.com), please", "mail [redacted] please"},
      {"john@.com x@y", "john@.com x@y"},
      {"https://user:pw@host.example/x", "[redacted]"},
      // Opaque runs: 31 bytes kept, 32 replaced, letters or digits alone kept.
      {kOpaque32.substr(1), kOpaque32.substr(1)},
      {kOpaque32, "[redacted]"},
      {std::string(40, 'a'), std::string(40, 'a')},
      {std::string(40, '7'), std::string(40, '7')},
      {"sha da39a3ee5e6b4b0d3255bfef95601890afd80709", "sha [redacted]"},
      {"token=" + kOpaque32 + ";", "[redacted]"},
      // A full stop ending the sentence does not hide a secret; one inside the value does.
      {"key " + kOpaque32 + ". Next", "key [redacted] Next"},
      {"jwt " + kJwt + "..", "jwt [redacted]"},
      {kOpaque32 + ".example", kOpaque32 + ".example"},
      {"password= next", "password= next"},
      // Known prefixes, any case, 8 bytes at least.
      {"Bearer abc", "Bearer abc"},
      {"BeArEr:xyz", "[redacted]"},
      {"sk-abcd sk-abcde", "sk-abcd [redacted]"},
      {"GHP_abcdef github_pat_11AB", "[redacted] [redacted]"},
      {"key=AIzaSyDx ya29.a0Af", "[redacted] [redacted]"},
      // Access-key prefixes need the exact 20-character id; chat tokens a kind and separator.
      {"Asia-Pacific asiatic akiak", "Asia-Pacific asiatic akiak"},
      {"AKIAIOSFODNN7EXAMPLE ASIAY34FZKBOKMUTVV7A", "[redacted] [redacted]"},
      {"AKIAIOSFODNN7EXAMPLE1 AKIA-OSFODNN7EXAMPL", "AKIAIOSFODNN7EXAMPLE1 AKIA-OSFODNN7EXAMPL"},
      // The id's own 20 characters count: punctuation after it, or white space glued to it
      // within a token (a line break, a no-break space), does not hide it.
      {"my key is AKIAIOSFODNN7EXAMPLE.", "my key is [redacted]"},
      {"id=ASIAJEXAMPLEXEG2JICE...", "[redacted]"},
      {"AKIAIOSFODNN7EXAMPLE\nsecret follows", "[redacted] follows"},
      {"AKIAIOSFODNN7EXAMPLE:\nsecret follows", "[redacted] follows"},
      {"AKIAIOSFODNN7EXAMPLE\u00A0secret follows", "[redacted] follows"},
      {"AKIAIOSFODNN7EXAMPLE.example", "AKIAIOSFODNN7EXAMPLE.example"},
      {"xoxoxoxo xox-abcdef", "xoxoxoxo xox-abcdef"},
      {"xoxb-1234 XOXE.xoxp-1", "[redacted] [redacted]"},
      // JSON Web Tokens: three non-empty base64url parts starting "eyJ".
      {"Authorization: Bearer " + kJwt, "Authorization: Bearer [redacted]"},
      {"eyjhbgcioijiuzi1nij9.eyjzdwiioiixmjm0.c2ln", "[redacted]"},
      // 32 characters make a token, as they make an opaque run; 31 do not.
      {"eyJhbGciOiJIUzI1NiJ9.eyJ9.abcdef", "[redacted]"},
      {"eyJhbGciOiJIUzI1NiJ9.eyJ9.abcde", "eyJhbGciOiJIUzI1NiJ9.eyJ9.abcde"},
      {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0",
       "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0"},
      {"eyJhbGciOiJIUzI1NiJ9..eyJzdWIiOiIxMjM0NTY3ODkwIn0",
       "eyJhbGciOiJIUzI1NiJ9..eyJzdWIiOiIxMjM0NTY3ODkwIn0"},
      {"eyJhbGciOi.JIUzI1.NiJ9", "eyJhbGciOi.JIUzI1.NiJ9"},
      // Unsigned (empty signature, even before a full stop) and encrypted (five parts, the
      // key empty under direct encryption); four parts are no token.
      {"none eyJhbGciOiJub25lIn0.eyJzdWIiOiIxMjM0NTY3ODkwIn0.", "none [redacted]"},
      {"eyJhbGciOiJub25lIn0.eyJzdWIiOiIxMjM0NTY3ODkwIn0.. next", "[redacted] next"},
      {"eyJhbGciOiJkaXIiLCJlbmMiOiJBMTI4R0NNIn0..48V1_ALb6US04U3b.5eym8TW_c8SuK0ltJ3rp."
       "XFBoMYUZodetZdvTiFvSkQ",
       "[redacted]"},
      {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.c2ln.c2ln",
       "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.c2ln.c2ln"},
      // Only U+0020 separates: a line break, U+00A0 or U+2028 keeps the neighbour in the token.
      {"note\njohn@example.com rest", "[redacted] rest"},
      {"a\u00A0john@example.com", "[redacted]"},
      {"a\u2028b " + kOpaque32, "a\u2028b [redacted]"},
      // Trimming works on grapheme clusters; letters outside ASCII are kept but not opaque.
      {"\U0001F469\u200D\U0001F4BBjohn@example.com\u00BB", "[redacted]"},
      {kOpaque32.substr(1) + "e\u0301", kOpaque32.substr(1) + "e\u0301"},
      {"\u0130" + kOpaque32, "\u0130" + kOpaque32},
      {"s\u212A-abcdefg", "[redacted]"},  // the Kelvin sign lowers to "k"
      {"\u212AIAIOSFODNN7EXAMPLE", "\u212AIAIOSFODNN7EXAMPLE"},
      // Invalid UTF-8 is judged as if repaired and survives untouched when kept.
      {"\xFF\xFEjohn@example.com", "[redacted]"},
      {"keep \xC3 this", "keep \xC3 this"},
  };
}

}  // namespace

TEST(Sanitizer, RedactsEachRuleAtItsBoundary) {
  for (const Case& c : redactionCases()) {
    EXPECT_EQ(Sanitizer::redactSecrets(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(Sanitizer, RedactionIsIdempotent) {
  for (const Case& c : redactionCases()) {
    const std::string once = Sanitizer::redactSecrets(c.input);
    EXPECT_EQ(Sanitizer::redactSecrets(once), once) << "input: " << c.input;
  }
  EXPECT_FALSE(Sanitizer::wouldRedact("[redacted]"));
  EXPECT_FALSE(Sanitizer::wouldRedact("[redacted]\u2026"));
}

TEST(Sanitizer, TrimsClustersThatAreNeitherLettersNorNumbers) {
  EXPECT_EQ(Sanitizer::trimTok("((a.b))"), "a.b");
  EXPECT_EQ(Sanitizer::trimTok("\"-x_\","), "-x_");
  EXPECT_EQ(Sanitizer::trimTok("!!!"), "");
  EXPECT_EQ(Sanitizer::trimTok("\u00ABcaf\u00E9\u00BB"), "caf\u00E9");
  EXPECT_EQ(Sanitizer::trimTok("-\u0301x"), "x");  // "-" with a mark is no longer "-"
  EXPECT_EQ(Sanitizer::trimTok("\u0660\u0661"), "\u0660\u0661");  // Arabic-Indic digits
}

// Text recognition reads a token on screen with spaces around its dots and inside its
// parts; the pieces go as one marker. Prose with spaced dots, or a header followed by
// words, stays.
TEST(Sanitizer, RedactsTokensThatRecognitionSplit) {
  const std::string h = "eyJhbGciOiJIUzI1NiJ9";
  const std::string p = "eyJzdWIiOiIxMjM0NTY3ODkwIn0";
  const std::string s = "dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U";
  const std::vector<Case> cases = {
      {h + " ." + p + " ." + s, "[redacted]"},
      {h + ". " + p + ". " + s, "[redacted]"},
      {"Bearer " + h + " . " + p + " . " + s + " expires", "Bearer [redacted] expires"},
      {"token=" + h + " . " + p + "." + s, "[redacted]"},
      {"(" + h + " ." + p + " ." + s + "), next", "[redacted] next"},
      {h + "." + p + " ." + s + ". Next", "[redacted] Next"},
      // Spaces inside the parts too, as recognition reads monospaced text.
      {"eyJhbGciOiJI UzI1NiJ9. eyJzdWIiOiIx MjM0NTY3ODkwIn0 .dozjgNryP4J3 jVmNHl0w5N_XgL0n "
       "3I9PlFUP",
       "[redacted]"},
      // Unsigned, and encrypted with five parts.
      {"none " + h + " . " + p + " .", "none [redacted]"},
      {"eyJhbGciOiJkaXIiLCJlbmMiOiJBMTI4R0NNIn0 . . 48V1_ALb6US04U3b . 5eym8TW_c8SuK0ltJ3rp . "
       "XFBoMYUZodetZdvTiFvSkQ",
       "[redacted]"},
      // A whole token still goes alone, and the word after it stays.
      {h + "." + p + "." + s + " expires", "[redacted] expires"},
      // Near misses: prose with spaced dots, a header and words, two headers, a short token.
      {"Version 1.2 . 3 was released . Then 4 . 0", "Version 1.2 . 3 was released . Then 4 . 0"},
      {"See config.yaml . Then run make . Done.", "See config.yaml . Then run make . Done."},
      {"eyJ is how a header starts. Then the payload. Then the signature.",
       "eyJ is how a header starts. Then the payload. Then the signature."},
      {h + " . Then . afterwardsAndMore", h + " . Then . afterwardsAndMore"},
      {"Header " + h + ". Payload " + p + ". Done.", "Header " + h + ". Payload " + p + ". Done."},
      {h + " . " + h, h + " . " + h},
      // Joined, 32 characters make a token and 31 do not, as for a whole one.
      {h + " . eyJ9 . abcdef", "[redacted]"},
      {h + " . eyJ9 . abcde", h + " . eyJ9 . abcde"},
      {"e.g. . . and so on, i.e. . eyJ", "e.g. . . and so on, i.e. . eyJ"},
      {"www.example.com . org . net", "www.example.com . org . net"},
  };
  for (const Case& c : cases) {
    const std::string once = Sanitizer::redactScreenText(c.input);
    EXPECT_EQ(once, c.expected) << "input: " << c.input;
    EXPECT_EQ(Sanitizer::redactScreenText(once), once) << "input: " << c.input;
  }
  // Everything the one-token rules redact, screen text redacts the same way.
  for (const Case& c : redactionCases()) {
    EXPECT_EQ(Sanitizer::redactScreenText(c.input), c.expected) << "input: " << c.input;
  }
}
