#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/JsonFields.h"

namespace tavro {

// One calendar day with activity.
struct DayCell {
  std::string date;
  int64_t activeMs = 0;

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const DayCell& a, const DayCell& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<DayCell> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
