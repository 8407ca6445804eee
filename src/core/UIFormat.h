#pragma once

#include <cstdint>
#include <string>

namespace tavro {

// The short texts the views show for times, durations and byte counts, and the local day
// and year boundaries that the views and the core query by. Locale-independent: digits,
// separators and units never follow the user's locale, so "1.5 KB" reads the same in every
// language. The boundaries follow the system time zone as it is at the call.
namespace UIFormat {

// Running time "mm:ss", with hours in front ("h:mm:ss") from one hour on; negative spans
// read "00:00".
std::string elapsed(int64_t ms);

// Local wall-clock time "HH:mm" (24-hour) of a time in milliseconds since the epoch.
std::string clock(int64_t ms);

// Duration rounded to whole minutes: "45m", "1h", "1h 5m"; "<1m" for a positive duration
// below half a minute.
std::string dur(int64_t ms);

// "1023 B", "1.5 KB", "5120.0 MB": one decimal, always a point.
std::string bytes(int64_t n);

// The first moment of the local day that contains `nowMs`: local midnight, the earlier one
// on a day whose midnight happens twice, and the first moment after the jump on a day
// without one.
int64_t startOfDayMs(int64_t nowMs);
// The first moment of 1 January of the local year that contains `nowMs`.
int64_t startOfYearMs(int64_t nowMs);

// The same two boundaries for the current moment of the system clock.
int64_t startOfTodayMs();
int64_t startOfYearMs();

}  // namespace UIFormat
}  // namespace tavro
