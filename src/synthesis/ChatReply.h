#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace tavro {

// The first choice of a chat-completions reply.
struct ChatReply {
  // Empty when the reply had no choice or the choice's message had no content.
  std::string content;
  // Absent when missing, null, or when there was no choice.
  std::optional<std::string> finishReason;

  friend bool operator==(const ChatReply&, const ChatReply&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ChatReply& r) {
    return out << "ChatReply{content=\"" << r.content
               << "\", finishReason=" << (r.finishReason ? *r.finishReason : std::string("<none>"))
               << "}";
  }
};

}  // namespace tavro
