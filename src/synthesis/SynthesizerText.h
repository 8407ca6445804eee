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

// A text that grows by appending and knows its length in grapheme clusters, at a cost
// that follows the appended text rather than the whole text.
class GrowingText {
 public:
  void append(std::string_view piece);
  const std::string& text() const { return text_; }
  std::size_t clusters() const { return clusters_; }

 private:
  std::string text_;
  std::size_t clusters_ = 0;
  // Clusters before lastStart_, the byte offset of the last cluster: appended text can
  // join that cluster but never changes the breaks before it.
  std::size_t clustersBefore_ = 0;
  std::size_t lastStart_ = 0;
  bool ascii_ = true;
};

// to - from clamped to 0 ... cap, without overflow.
int64_t clampedSpan(int64_t from, int64_t to, int64_t cap);

// later - earlier is at most limit; times that go backwards count as near.
bool near(int64_t earlier, int64_t later, int64_t limit);

// Model-written text uses hyphen-minus instead of U+2014.
std::string replaceEmDashes(std::string text);

std::vector<CategoryTotal> sortedTotals(const std::map<std::string, int64_t>& perCategory);

}  // namespace tavro::Synthesizer
