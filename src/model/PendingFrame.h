#pragma once

#include <cstdint>
#include <string>

namespace tavro {

// The oldest screenshot frame still waiting for its estimate, as the estimation loop takes it.
struct PendingFrame {
  int64_t id = 0;
  // Full path of the frame's PNG file.
  std::string path;
  std::string signals;

  friend bool operator==(const PendingFrame&, const PendingFrame&) = default;
};

}  // namespace tavro
