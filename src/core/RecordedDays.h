#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The local days a stretch of recording touched, each as the span attribution summarises:
// from the day's own first moment to the next day's, the last one to now.
namespace tavro::RecordedDays {

using Span = std::pair<int64_t, int64_t>;
// The first moment of the local day that holds a time.
using StartOfDay = std::function<int64_t(int64_t)>;

// Oldest first; empty when `sinceMs` is after `nowMs`.
std::vector<Span> between(int64_t sinceMs, int64_t nowMs, const StartOfDay& startOfDay);

}  // namespace tavro::RecordedDays
