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

// Bounds on the characters (grapheme clusters) a piece of text adds when it follows a
// space or starts the text, from its bytes alone: no byte starts more than one cluster,
// and no cluster holds two ASCII characters but a CR LF, since the marks that join
// characters into one cluster are never ASCII.
struct ClusterBounds {
  std::size_t low = 0;
  std::size_t high = 0;
};
ClusterBounds clusterBounds(std::string_view piece);

// A text that grows piece by piece while it has at most `bound` characters. It counts
// them only when the bounds cannot tell, which for text that is mostly ASCII is next to
// never. Each piece must end in a space.
class BoundedText {
 public:
  explicit BoundedText(std::size_t bound) : bound_(bound) {}

  // Whether the text has at most `bound` characters now; once not, never again.
  bool open();
  template <typename... Parts>
  void append(const Parts&... parts) {
    const std::size_t from = text_.size();
    (text_.append(parts), ...);
    const ClusterBounds b = clusterBounds(std::string_view(text_).substr(from));
    low_ += b.low;
    high_ += b.high;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::size_t bound_;
  std::size_t low_ = 0;
  std::size_t high_ = 0;
  bool closed_ = false;
};

// to - from clamped to 0 ... cap, without overflow.
int64_t clampedSpan(int64_t from, int64_t to, int64_t cap);

// later - earlier is at most limit; times that go backwards count as near.
bool near(int64_t earlier, int64_t later, int64_t limit);

// Model-written text uses hyphen-minus instead of U+2014.
std::string replaceEmDashes(std::string text);

std::vector<CategoryTotal> sortedTotals(const std::map<std::string, int64_t>& perCategory);

}  // namespace tavro::Synthesizer
