#include "core/BlockCoverage.h"

#include <algorithm>

namespace tavro::BlockCoverage {

namespace {

// Sorted, overlapping and touching spans joined, empty ones dropped.
std::vector<Span> merged(std::vector<Span> spans) {
  std::erase_if(spans, [](const Span& s) { return s.second <= s.first; });
  std::sort(spans.begin(), spans.end());
  std::vector<Span> out;
  for (const Span& s : spans) {
    if (!out.empty() && s.first <= out.back().second) {
      out.back().second = std::max(out.back().second, s.second);
    } else {
      out.push_back(s);
    }
  }
  return out;
}

// duration * part / span without overflow; all three are non-negative, part <= span.
int64_t share(int64_t duration, int64_t part, int64_t span) {
  __extension__ using Wide = __int128;
  return static_cast<int64_t>(static_cast<Wide>(duration) * part / span);
}

}  // namespace

std::vector<WorkBlock> uncovered(const std::vector<WorkBlock>& planned,
                                 std::vector<Span> covering) {
  const std::vector<Span> cover = merged(std::move(covering));
  std::vector<WorkBlock> out;
  out.reserve(planned.size());
  for (const WorkBlock& block : planned) {
    const int64_t start = block.startMs;
    const int64_t end = block.endMs;
    // The first covering span that ends after the block starts.
    auto it = std::upper_bound(cover.begin(), cover.end(), start,
                               [](int64_t t, const Span& s) { return t < s.second; });
    if (end <= start) {
      // A block of no length is covered when a span holds its instant.
      if (it == cover.end() || it->first > start) out.push_back(block);
      continue;
    }
    if (it == cover.end() || it->first >= end) {
      out.push_back(block);
      continue;
    }
    const int64_t span = end - start;
    const int64_t duration = std::max<int64_t>(block.durationMs, 0);
    int64_t cursor = start;
    auto emit = [&](int64_t from, int64_t to) {
      if (to <= from) return;
      WorkBlock part = block;
      part.startMs = from;
      part.endMs = to;
      part.durationMs = share(duration, to - from, span);
      if (part.durationMs > 0) out.push_back(std::move(part));
    };
    for (; it != cover.end() && it->first < end; ++it) {
      emit(cursor, std::min(it->first, end));
      cursor = std::max(cursor, it->second);
    }
    emit(cursor, end);
  }
  return out;
}

}  // namespace tavro::BlockCoverage
