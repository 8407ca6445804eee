#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Overview.h"
#include "model/OverviewRow.h"

// The statistics of a period (active and idle time, calendar, busiest day, time per
// repository and per application) from its estimated frames.
namespace tavro::OverviewBuilder {

// `rows` in ascending `ts`; `toMs` ends the last row; `selected` narrows everything but
// the repository list to one repository (ASCII letters compared without case).
Overview build(const std::vector<OverviewRow>& rows, int64_t toMs,
               const std::optional<std::string>& selected);

// Equal UTF-8 length and equal bytes once ASCII letters are folded.
bool eqIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace tavro::OverviewBuilder
