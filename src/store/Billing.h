#pragma once

#include <cstdint>

#include "model/RoundingMode.h"

// The billing arithmetic: the amount earned for a duration, and billable minutes
// rounded to a client's increment. Pure; safe from any thread.
namespace tavro::Billing {

// rate (per hour) x duration. Multiplies before it divides and rounds nothing, so the
// result keeps every fractional cent.
double amount(double rate, int64_t durationMs);

// Minutes of the duration rounded to a multiple of incrementMin by mode (`nearest`
// rounds halves away from zero). An increment below 1 means no rounding at all.
double roundedBillableMinutes(int64_t durationMs, int64_t incrementMin, RoundingMode mode);

}  // namespace tavro::Billing
