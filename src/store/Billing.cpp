/*
 * Implements the two pure billing formulas. The amount is hours times the rate, and billable
 * minutes are rounded to a whole number of increments.
 */
#include "store/Billing.h"

#include <cmath>

namespace tavro::Billing {

double amount(double rate, int64_t durationMs) {
  // Example: 1,800,000 ms at rate 80 gives 144,000,000 / 3,600,000 = 40.
  return static_cast<double>(durationMs) * rate / 3'600'000.0;
}

double roundedBillableMinutes(int64_t durationMs, int64_t incrementMin, RoundingMode mode) {
  const double minutes = static_cast<double>(durationMs) / 60'000.0;
  if (incrementMin < 1) return minutes;
  const auto increment = static_cast<double>(incrementMin);
  // Example: 7 minutes with increment 5 gives q = 1.4, so up gives 10, down gives 5 and nearest
  // gives 5. At 7.5 minutes q is 1.5, and nearest gives 10.
  const double q = minutes / increment;
  double rounded = 0;
  switch (mode) {
    case RoundingMode::up:
      rounded = std::ceil(q);
      break;
    case RoundingMode::down:
      rounded = std::floor(q);
      break;
    case RoundingMode::nearest:
      // std::round takes halves away from zero, whatever the floating-point rounding mode.
      rounded = std::round(q);
      break;
  }
  return rounded * increment;
}

}  // namespace tavro::Billing
