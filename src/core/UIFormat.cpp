#include "core/UIFormat.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>

namespace tavro::UIFormat {

namespace {

int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int64_t nowMs() { return static_cast<int64_t>(std::time(nullptr)) * 1000; }

// A local calendar position comparable across days: year, month and day packed in order.
// Only called with a fresh zone (tzset) already read by the caller.
bool localKey(time_t t, bool yearOnly, int64_t& key) {
  struct tm parts {};
  if (localtime_r(&t, &parts) == nullptr) return false;
  const int64_t year = int64_t{parts.tm_year} + 1900;
  key = yearOnly ? year : year * 10000 + int64_t{parts.tm_mon + 1} * 100 + parts.tm_mday;
  return true;
}

// The first second at which the local calendar reaches the day (or year) of `now`. A
// search over the instants, not mktime of a rebuilt date: glibc's mktime gives the later
// instant when a midnight happens twice, and what it gives for a skipped midnight depends on
// the zone's rules.
int64_t firstMomentMs(int64_t nowMs, bool yearOnly) {
  tzset();  // follow a time-zone change made while the app runs
  const int64_t nowS = floorDiv(nowMs, 1000);
  int64_t target = 0;
  if (!localKey(static_cast<time_t>(nowS), yearOnly, target)) return nowMs;
  // No zone moves its clock by more than a day, so the span before `now` that is certain to
  // hold the boundary is a day (or a year) and two days more.
  const int64_t reach = yearOnly ? 368 * 86400 : 2 * 86400 + 3600;
  int64_t lo = nowS - reach;  // before the boundary
  int64_t hi = nowS;          // at or after it
  int64_t key = 0;
  if (!localKey(static_cast<time_t>(lo), yearOnly, key) || key >= target) return nowMs;
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (!localKey(static_cast<time_t>(mid), yearOnly, key)) return nowMs;
    (key >= target ? hi : lo) = mid;
  }
  return hi * 1000;
}

}  // namespace

std::string elapsed(int64_t ms) {
  int64_t s = ms / 1000;
  if (s < 0) s = 0;
  const int64_t h = s / 3600;
  const int64_t m = (s - 3600 * h) / 60;
  const int64_t r = s % 60;
  if (ms >= 3'600'000) return fmt::format("{}:{:02}:{:02}", h, m, r);
  return fmt::format("{:02}:{:02}", m, r);
}

std::string clock(int64_t ms) {
  tzset();
  const auto t = static_cast<time_t>(floorDiv(ms, 1000));
  struct tm parts {};
  if (localtime_r(&t, &parts) == nullptr) return "--:--";
  return fmt::format("{:02}:{:02}", parts.tm_hour, parts.tm_min);
}

std::string dur(int64_t ms) {
  const double x = std::round(static_cast<double>(ms) / 60000.0);
  if (ms > 0 && x < 1) return "<1m";
  const auto m = static_cast<int64_t>(x);
  if (m >= 60 || m <= -60) {
    const int64_t h = m / 60;
    const int64_t r = m % 60;
    if (r == 0) return fmt::format("{}h", h);
    return fmt::format("{}h {}m", h, r);
  }
  return fmt::format("{}m", m);
}

std::string bytes(int64_t n) {
  if (n <= 1023) return fmt::format("{} B", n);
  const double k = static_cast<double>(n) / 1024.0;
  if (k < 1024.0) return fmt::format("{:.1f} KB", k);
  return fmt::format("{:.1f} MB", k / 1024.0);
}

int64_t startOfDayMs(int64_t nowMs) { return firstMomentMs(nowMs, false); }
int64_t startOfYearMs(int64_t nowMs) { return firstMomentMs(nowMs, true); }

int64_t startOfTodayMs() { return startOfDayMs(nowMs()); }
int64_t startOfYearMs() { return startOfYearMs(nowMs()); }

}  // namespace tavro::UIFormat
