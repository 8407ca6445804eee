/*
 * Turns a provider failure into text in two steps. rawMessage prefixes the carried text with a
 * label for its kind. classify or classifyCode then lowercases any text and walks one fixed table
 * of rows from top to bottom, returning the first row that matches. A row matches when the text
 * holds one of its pieces or, for rows marked to match when absent, when it holds none. classify
 * passes over rows without a message, so codes such as no_segments come only from classifyCode.
 */
#include "synthesis/ProviderError.h"

#include <array>
#include <initializer_list>

#include "text/Unicode.h"

namespace tavro {

namespace {

struct Row {
  std::initializer_list<std::string_view> pieces;
  // Row 7 matches when the text holds none of its pieces.
  bool matchWhenAbsent;
  // Empty: the row exists for the code only, and the message passes over it.
  std::string_view message;
  std::string_view code;
};

// The table is built once, on first use, and both classifiers share it. A row's position therefore
// decides which message and code win when a text matches several rows.
const std::array<Row, 10>& rows() {
  static const std::array<Row, 10> table = {{
      {{"offline"}, false, {}, "offline"},
      {{"401", "403", "invalid api key", "unauthor"},
       false,
       "AI provider rejected the API key. Check OPENROUTER_API_KEY.",
       "auth"},
      {{"402", "insufficient", "credit", "quota"},
       false,
       "AI provider is out of credits. Top up or switch model.",
       "credits"},
      {{"429", "rate limit"},
       false,
       "AI provider is rate-limiting. Try again in a moment.",
       "rate_limited"},
      {{"request failed", "timed out", "timeout", "connect", "dns"},
       false,
       "Can't reach the AI provider. Check your connection or that the local model is running.",
       "unreachable"},
      {{"no segments"}, false, {}, "no_segments"},
      {{"no json", "parse", "decode"},
       true,
       "AI summary unavailable. Showing the local rollup instead.",
       "unavailable"},
      {{"finish=length"},
       false,
       "The AI ran out of room before finishing the summary. Showing the local rollup instead.",
       "unreadable_truncated"},
      {{"empty reply", "finish=content_filter"},
       false,
       "The AI returned an empty response. Showing the local rollup instead.",
       "unreadable_empty"},
      {{},
       true,
       "AI returned an unreadable response. Showing the local rollup instead.",
       "unreadable"},
  }};
  return table;
}

// Pieces are compared as raw bytes against text that is already lowercased, so a piece only
// matches if it is written in lowercase.
bool rowMatches(const Row& row, const std::string& lowered) {
  bool any = false;
  for (std::string_view piece : row.pieces) {
    if (lowered.find(piece) != std::string::npos) {
      any = true;
      break;
    }
  }
  return row.matchWhenAbsent ? !any : any;
}

}  // namespace

std::string ProviderError::rawMessage() const {
  switch (kind_) {
    case Kind::requestFailed:
      return "request failed: " + text_;
    case Kind::httpError:
      return "http error: " + text_;
    case Kind::readFailed:
      return "read failed: " + text_;
    case Kind::decodeFailed:
      return "decode failed: " + text_;
    case Kind::message:
      return text_;
    case Kind::offline:
      return "offline";
  }
  // Reached only by a value outside the enum's named kinds.
  return text_;
}

std::string ProviderError::classify(std::string_view text) {
  const std::string lowered = Unicode::lower(text);
  // The last row has no pieces and matches when they are absent, so it matches every text that
  // reaches it.
  for (const Row& row : rows()) {
    if (row.message.empty()) continue;
    // Example: "http error: 429 too many requests" holds no piece of the auth or credits rows but
    // holds "429", so the rate-limiting message is returned.
    if (rowMatches(row, lowered)) return std::string(row.message);
  }
  return std::string(rows().back().message);
}

std::string ProviderError::classifyCode(std::string_view text) {
  const std::string lowered = Unicode::lower(text);
  for (const Row& row : rows()) {
    if (rowMatches(row, lowered)) return std::string(row.code);
  }
  return std::string(rows().back().code);
}

}  // namespace tavro
