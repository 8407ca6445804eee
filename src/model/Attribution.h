#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavro {

// The project chosen for a segment by hint matching or by the model.
struct Attribution {
  int64_t projectId = 0;
  double confidence = 0;
  // Each a kind prefix and the hint that matched ("repo:…", "app:…", "keyword:…", "llm").
  std::vector<std::string> evidence;

  friend bool operator==(const Attribution&, const Attribution&) = default;
};

}  // namespace tavro
