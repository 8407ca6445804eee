#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/CategoryTotal.h"

// Small rules the synthesis sources share but callers outside synthesis do not need.
namespace tavro::Synthesizer {

inline constexpr int64_t kMaxDwellMs = 300000;

// Characters as a reader counts them (grapheme clusters), fast for ASCII text.
std::size_t clusterCount(std::string_view text);

// to - from clamped to 0 ... cap, without overflow.
int64_t clampedSpan(int64_t from, int64_t to, int64_t cap);

// later - earlier is at most limit; times that go backwards count as near.
bool near(int64_t earlier, int64_t later, int64_t limit);

// Model-written text uses hyphen-minus instead of U+2014.
std::string replaceEmDashes(std::string text);

std::vector<CategoryTotal> sortedTotals(const std::map<std::string, int64_t>& perCategory);

}  // namespace tavro::Synthesizer
