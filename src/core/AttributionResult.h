#pragma once

#include <cstdint>

namespace tavro {

// What one attribution run did: the number of blocks written, or that another run was
// already going (then nothing was written).
struct AttributionResult {
  int64_t written = 0;
  bool busy = false;
  friend bool operator==(const AttributionResult&, const AttributionResult&) = default;
};

}  // namespace tavro
