#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The same frame read in place: the texts live only as long as the call that passes it.
struct OverviewRowView {
  int64_t ts = 0;
  std::string_view day;
  std::string_view category;
  std::string_view signals;
};

}  // namespace tavro
