#pragma once

#include <cstdint>
#include <string>

namespace tavro {

// One estimated screenshot frame as the overview statistics read it.
struct OverviewRow {
  int64_t ts = 0;
  // Local calendar date of the frame, year-month-day with hyphens.
  std::string day;
  // "work" or "idle".
  std::string category;
  std::string signals;
};

}  // namespace tavro
