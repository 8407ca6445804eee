#pragma once

#include <cstdint>
#include <string>

namespace tavro {

// A labelling question about a recurring subject that no rule covers yet.
struct Suggestion {
  int64_t id = 0;
  // Lower-case as stored.
  std::string subject;
  // "repo", "domain" or "app".
  std::string kind;
  int64_t totalMs = 0;
  std::string sample;
  // "pending", "answered" or "dismissed".
  std::string status;

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const Suggestion& a, const Suggestion& b);
};

}  // namespace tavro
