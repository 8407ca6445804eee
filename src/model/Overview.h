#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/DayCell.h"
#include "model/JsonFields.h"
#include "model/NamedStat.h"

namespace tavro {

// The statistics of one period, as the Overview, History and Reports pages draw them.
struct Overview {
  int64_t totalActiveMs = 0;
  int64_t idleMs = 0;
  int64_t activeDays = 0;
  std::optional<std::string> busiestDate;
  int64_t busiestMs = 0;
  std::vector<DayCell> calendar;
  std::vector<NamedStat> projects;
  std::vector<NamedStat> apps;
  // The repository filter that was applied; absent for none.
  std::optional<std::string> selected;

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const Overview& a, const Overview& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<Overview> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
