#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "model/RecordFields.h"
#include "model/SuggestionKind.h"
#include "model/SuggestionStatus.h"

namespace tavro {

// A labelling question about a recurring subject that no rule covers yet.
struct Suggestion {
  int64_t id = 0;
  // Lower-case as stored.
  std::string subject;
  SuggestionKind kind = SuggestionKind::app;
  int64_t totalMs = 0;
  std::string sample;
  SuggestionStatus status = SuggestionStatus::pending;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("id", &Suggestion::id),         field("subject", &Suggestion::subject),
                      field("kind", &Suggestion::kind),     field("totalMs", &Suggestion::totalMs),
                      field("sample", &Suggestion::sample), field("status", &Suggestion::status)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const Suggestion& a, const Suggestion& b);
};

}  // namespace tavro
