#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/JsonFields.h"

namespace tavro {

// One line of a ranked list: a repository or an application with its active time.
struct NamedStat {
  std::string name;
  int64_t activeMs = 0;
  // Distinct days with activity; 0 in the application list.
  int64_t days = 0;

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const NamedStat& a, const NamedStat& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<NamedStat> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
