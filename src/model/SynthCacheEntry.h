#pragma once

#include <cstdint>
#include <string>

namespace tavro {

// A stored summary of the span starting at one time, with the frame facts it was made from.
struct SynthCacheEntry {
  int64_t frameCount = 0;
  // Capture time of the newest frame the summary saw.
  int64_t newestTs = 0;
  // The SessionSummary as JSON.
  std::string summaryJSON;

  friend bool operator==(const SynthCacheEntry&, const SynthCacheEntry&) = default;
};

}  // namespace tavro
