#pragma once

#include <cstdint>

namespace tavro {

// The time of all work blocks of one project, and of its billable ones, over all time.
struct ProjectTotal {
  int64_t projectId = 0;
  int64_t ms = 0;
  int64_t billableMs = 0;

  friend bool operator==(const ProjectTotal&, const ProjectTotal&) = default;
};

}  // namespace tavro
