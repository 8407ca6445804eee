#include "synthesis/ProviderError.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

constexpr const char* kAuth = "AI provider rejected the API key. Check OPENROUTER_API_KEY.";
constexpr const char* kCredits = "AI provider is out of credits. Top up or switch model.";
constexpr const char* kRate = "AI provider is rate-limiting. Try again in a moment.";
constexpr const char* kUnreachable =
    "Can't reach the AI provider. Check your connection or that the local model is running.";
constexpr const char* kUnavailable = "AI summary unavailable. Showing the local rollup instead.";
constexpr const char* kTruncated =
    "The AI ran out of room before finishing the summary. Showing the local rollup instead.";
constexpr const char* kEmpty =
    "The AI returned an empty response. Showing the local rollup instead.";
constexpr const char* kUnreadable =
    "AI returned an unreadable response. Showing the local rollup instead.";

TEST(ProviderError, RawMessages) {
  EXPECT_EQ(ProviderError::requestFailed("x").rawMessage(), "request failed: x");
  EXPECT_EQ(ProviderError::httpError("HTTP status 500").rawMessage(),
            "http error: HTTP status 500");
  EXPECT_EQ(ProviderError::readFailed("x").rawMessage(), "read failed: x");
  EXPECT_EQ(ProviderError::decodeFailed("x").rawMessage(), "decode failed: x");
  EXPECT_EQ(ProviderError::message("free text").rawMessage(), "free text");
  EXPECT_EQ(ProviderError::offline().rawMessage(), "offline");
}

TEST(ProviderError, EveryErrorClassifiesToMessageAndCode) {
  struct Case {
    ProviderError error;
    const char* message;
    const char* code;
  };
  const Case cases[] = {
      {ProviderError::offline(), kUnavailable, "offline"},
      {ProviderError::requestFailed("The Internet connection appears to be offline."), kUnreachable,
       "offline"},
      {ProviderError::requestFailed("Timeout was reached"), kUnreachable, "unreachable"},
      {ProviderError::requestFailed("invalid url"), kUnreachable, "unreachable"},
      {ProviderError::httpError("HTTP status 401"), kAuth, "auth"},
      {ProviderError::httpError("HTTP status 403"), kAuth, "auth"},
      {ProviderError::httpError("HTTP status 402"), kCredits, "credits"},
      {ProviderError::httpError("HTTP status 429"), kRate, "rate_limited"},
      {ProviderError::httpError("HTTP status 500"), kUnavailable, "unavailable"},
      {ProviderError::httpError("HTTP status 404"), kUnavailable, "unavailable"},
      {ProviderError::readFailed("x"), kUnavailable, "unavailable"},
      {ProviderError::decodeFailed("missing key \"message\""), kUnreadable, "unreadable"},
      {ProviderError::message("synthesis returned no segments"), kUnavailable, "no_segments"},
      {ProviderError::message("model reply held no JSON object"), kUnreadable, "unreadable"},
      {ProviderError::message("unparseable reply finish=length"), kTruncated,
       "unreadable_truncated"},
      {ProviderError::message("no json: empty reply"), kEmpty, "unreadable_empty"},
      {ProviderError::message("no json, finish=content_filter"), kEmpty, "unreadable_empty"},
      {ProviderError::message("Invalid API Key supplied"), kAuth, "auth"},
      {ProviderError::message("You exceeded your current QUOTA"), kCredits, "credits"},
      {ProviderError::message("Rate Limit exceeded"), kRate, "rate_limited"},
      {ProviderError::message("DNS lookup failed"), kUnreachable, "unreachable"},
      {ProviderError::message("something else"), kUnavailable, "unavailable"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.userMessage(), c.message) << c.error;
    EXPECT_EQ(c.error.telemetryCode(), c.code) << c.error;
  }
}

}  // namespace
}  // namespace tavro
