#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// One line of a ranked list: a repository or an application with its active time.
struct NamedStat {
  std::string name;
  int64_t activeMs = 0;
  // Distinct days with activity; 0 in the application list.
  int64_t days = 0;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("name", &NamedStat::name), field("activeMs", &NamedStat::activeMs),
                      field("days", &NamedStat::days)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const NamedStat& a, const NamedStat& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<NamedStat> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
