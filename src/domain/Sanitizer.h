#pragma once

#include <string>
#include <string_view>

// Redaction of things that look like credentials or e-mail addresses in free text.
namespace tavro::Sanitizer {

inline constexpr std::string_view kMarker = "[redacted]";

// Replaces every space-separated token that looks like a secret with "[redacted]".
// Returns the input unchanged when nothing qualifies.
std::string redactSecrets(std::string_view text);

// redactSecrets for text read from the screen by text recognition, which puts spaces where
// the picture has none: a JSON Web Token read as "eyJ... . eyJ... . sig", or with a space
// inside one of its long parts, is replaced by one "[redacted]" as the whole token is.
std::string redactScreenText(std::string_view text);

// True when redactSecrets would replace this one token (a piece between spaces).
bool wouldRedact(std::string_view token);

// The token without leading and trailing characters that are neither letters, numbers
// nor one of - _ . @ + / (judged per grapheme cluster).
std::string_view trimTok(std::string_view token);

bool isEmail(std::string_view trimmed);
bool isKeyPrefixed(std::string_view value);
bool isLongOpaque(std::string_view value);
// A JSON Web Token in base64url parts, the header starting "eyJ": signed or unsigned
// (header.payload.signature, the signature possibly empty) or encrypted (five parts).
bool isJsonWebToken(std::string_view value);

}  // namespace tavro::Sanitizer
