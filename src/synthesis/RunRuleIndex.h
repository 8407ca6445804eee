#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/ActivityRule.h"
#include "model/SynthFrame.h"
#include "synthesis/SynthesizerText.h"

namespace tavro::Synthesizer {

// The day's activity rules found in the texts of runs of frames exactly as
// Estimate::matchRule finds them in texts built for each run, without building, folding or
// counting those texts run by run.
//
// A run's signals text is each frame's signals followed by a space; its rule text is the
// signals text, then each frame's screen text ("ocr content ") while the text so far has at
// most the bound's characters. Every piece of them ends in a space, and a space never
// composes, never carries letter case context and never joins a character cluster with
// what comes before it, so texts fold and count piece by piece: folded pieces are kept per
// distinct signals text and per frame, and only a cluster-extending character at the start
// of a piece (a combining mark, a joiner, a spacing mark) joins a cluster with the space
// before it.
class RunRuleIndex {
 public:
  // Both must outlive the index.
  RunRuleIndex(const std::vector<SynthFrame>& frames, const std::vector<ActivityRule>& rules);

  // The rule Estimate::matchRule finds in the signals text of frames first ... last or,
  // when none is there, in their rule text bounded at `bound` characters.
  const ActivityRule* find(std::size_t first, std::size_t last, std::size_t bound);

 private:
  const ActivityRule* inSignals(std::size_t first, std::size_t last) const;
  // Characters (grapheme clusters) of the signals text of frames first ... last.
  std::size_t signalClusters(std::size_t first, std::size_t last) const;
  const ActivityRule* inScreenText(std::size_t first, std::size_t last, std::size_t bound);

  struct Rule {
    const ActivityRule* rule;
    std::string value;
    // Byte offsets in the folded signals of the day, ascending.
    std::vector<std::size_t> at;
  };
  // A frame's screen text, folded and bounded when a run first needs it, and counted
  // only when the bounds cannot tell.
  struct Screen {
    // The text itself, the key it is kept under.
    const std::string* text = nullptr;
    std::string folded;
    ClusterBounds bounds;
    std::optional<std::size_t> clusters;
  };

  // The highest rule in matchRule's order whose value occurs in the folded text.
  const ActivityRule* firstIn(std::string_view folded) const;
  // Calls found(rule index, offset) for every occurrence of every rule in the folded text.
  template <typename Found>
  void eachOccurrence(std::string_view folded, Found&& found) const;

  static std::size_t clustersAfterSpace(const std::string& piece);
  Screen& screen(std::size_t i);
  std::size_t screenClusters(std::size_t i);
  std::string screenText(std::size_t i) const;

  const std::vector<SynthFrame>& frames_;
  std::vector<Rule> rules_;
  std::size_t longest_ = 0;
  // Rules by the first two bytes of their values, with a bit per pair for a quick no, and
  // the highest rule of one byte by that byte.
  std::vector<uint64_t> pairBits_;
  std::vector<std::pair<uint16_t, uint32_t>> byPair_;
  std::vector<uint32_t> byByte_;
  // Every frame's folded signals piece end to end, with the offset where each one starts
  // (and, at the end, the total), and prefix sums of the pieces' characters after a space
  // and of the first piece's own.
  std::string folded_;
  std::vector<std::size_t> offsets_;
  std::vector<std::size_t> clusters_;
  std::vector<std::size_t> alone_;
  // Screens by their text, and each frame's once a run has needed it.
  std::unordered_map<std::string, Screen> screens_;
  std::vector<Screen*> screenOf_;
  std::string scratch_;
};

}  // namespace tavro::Synthesizer
