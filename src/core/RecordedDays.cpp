#include "core/RecordedDays.h"

namespace tavro::RecordedDays {

namespace {

// Local days last 23 to 25 hours; 26 hours after a day's start always lies in the next day.
constexpr int64_t kPastNextMidnightMs = 26LL * 3'600'000;

}  // namespace

std::vector<Span> between(int64_t sinceMs, int64_t nowMs, const StartOfDay& startOfDay) {
  std::vector<Span> days;
  if (sinceMs > nowMs) return days;
  int64_t day = startOfDay(sinceMs);
  // A day that starts exactly now has no time of its own yet.
  while (day <= nowMs && !(day == nowMs && !days.empty())) {
    int64_t next = startOfDay(day + kPastNextMidnightMs);
    // A calendar that does not move forward would never end the walk.
    if (next <= day) next = day + kPastNextMidnightMs;
    days.emplace_back(day, next < nowMs ? next : nowMs);
    if (next > nowMs) break;
    day = next;
  }
  return days;
}

}  // namespace tavro::RecordedDays
