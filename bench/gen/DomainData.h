#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/OverviewRow.h"

namespace tavro::BenchGen {

// About `bytes` of screen text as recognition returns it: words, numbers, paths, a few
// addresses and credentials, with line breaks.
std::string ocrText(std::size_t bytes, uint32_t seed = 1);

// A year of estimated frames ending at `endMs`, ascending, spread over local days.
std::vector<OverviewRow> overviewRows(std::size_t count, int64_t endMs, uint32_t seed = 1);

}  // namespace tavro::BenchGen
