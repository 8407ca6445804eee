#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// One calendar day with activity.
struct DayCell {
  std::string date;
  int64_t activeMs = 0;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("date", &DayCell::date), field("activeMs", &DayCell::activeMs)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const DayCell& a, const DayCell& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<DayCell> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
