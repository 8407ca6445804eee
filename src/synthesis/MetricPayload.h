#pragma once

#include <cstdint>
#include <optional>

namespace tavro {

// What a platform's metric service reports about a period of use, reduced to the parts
// diagnostics read: the sizes of two histograms. Linux delivers none.
struct MetricPayload {
  struct Histogram {
    int64_t totalBucketCount = 0;
  };
  struct ResponsivenessMetrics {
    std::optional<Histogram> hangTime;
  };
  struct LaunchMetrics {
    std::optional<Histogram> timeToFirstDraw;
  };

  std::optional<ResponsivenessMetrics> responsivenessMetrics;
  std::optional<LaunchMetrics> launchMetrics;
};

}  // namespace tavro
