#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "model/DayCell.h"
#include "model/JsonFields.h"
#include "model/NamedStat.h"
#include "model/RecordFields.h"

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

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("totalActiveMs", &Overview::totalActiveMs),
                      field("idleMs", &Overview::idleMs),
                      field("activeDays", &Overview::activeDays),
                      field("busiestDate", &Overview::busiestDate),
                      field("busiestMs", &Overview::busiestMs),
                      field("calendar", &Overview::calendar),
                      field("projects", &Overview::projects),
                      field("apps", &Overview::apps),
                      field("selected", &Overview::selected)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const Overview& a, const Overview& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<Overview> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
