#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/WorkBlock.h"

// Keeps new suggested work blocks off time that blocks the user already has cover, so no
// minute counts twice in a project's totals.
namespace tavro::BlockCoverage {

// A block's time, start inclusive, end exclusive.
using Span = std::pair<int64_t, int64_t>;

// The planned blocks cut to the time no covering span holds. A block nothing overlaps
// comes back as it is; a partly covered one becomes one block per uncovered part, each
// with its duration times the part's share of its span (rounded down); a fully covered
// one, and a part whose share rounds to no time, is left out. Order is kept.
std::vector<WorkBlock> uncovered(const std::vector<WorkBlock>& planned, std::vector<Span> covering);

}  // namespace tavro::BlockCoverage
