#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace tavro {

// A failed model call, and the classification of any failure text into the one-line
// message the user sees and the short code diagnostics report.
class ProviderError {
 public:
  enum class Kind {
    // The request failed before an HTTP reply arrived, or none came.
    requestFailed,
    // The reply's HTTP status was above 399.
    httpError,
    // Reserved: nothing produces it.
    readFailed,
    // The reply body did not decode.
    decodeFailed,
    // A free failure text of the synthesis code.
    message,
    // Offline mode is on: nothing was sent.
    offline,
  };

  static ProviderError requestFailed(std::string text) {
    return {Kind::requestFailed, std::move(text)};
  }
  static ProviderError httpError(std::string text) { return {Kind::httpError, std::move(text)}; }
  static ProviderError readFailed(std::string text) { return {Kind::readFailed, std::move(text)}; }
  static ProviderError decodeFailed(std::string text) {
    return {Kind::decodeFailed, std::move(text)};
  }
  static ProviderError message(std::string text) { return {Kind::message, std::move(text)}; }
  static ProviderError offline() { return {Kind::offline, {}}; }

  Kind kind() const { return kind_; }
  // The carried text; empty for offline.
  const std::string& text() const { return text_; }

  // "request failed: ...", "http error: ...", ..., the bare text of message, "offline".
  std::string rawMessage() const;
  std::string userMessage() const { return classify(rawMessage()); }
  std::string telemetryCode() const { return classifyCode(rawMessage()); }

  // Any failure text to the user's one-line message.
  static std::string classify(std::string_view text);
  // Any failure text to a short code: "offline", "auth", "credits", "rate_limited",
  // "unreachable", "no_segments", "unavailable", "unreadable_truncated", "unreadable_empty"
  // or "unreadable".
  static std::string classifyCode(std::string_view text);

  friend bool operator==(const ProviderError&, const ProviderError&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ProviderError& e) {
    return out << "ProviderError{" << e.rawMessage() << "}";
  }

 private:
  ProviderError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

}  // namespace tavro
