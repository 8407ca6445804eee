#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ActivityRule.h"
#include "model/SessionSegment.h"
#include "model/SynthFrame.h"

// Why a segment is what it is: the frames that show it and who decided its category.
namespace tavro::Evidence {

inline constexpr std::size_t kMaxFrames = 6;
inline constexpr int64_t kFramesRead = 300;
inline constexpr std::size_t kExcerptCharacters = 140;

// One listed frame, before its time is formatted for display.
struct Pick {
  int64_t ts = 0;
  // The window label as stored, letter case kept.
  std::string window;
  // Screen text (else focused text), white space collapsed, redacted, at most 140
  // characters.
  std::string excerpt;

  friend bool operator==(const Pick&, const Pick&) = default;
};

// The first frame of each window label (compared lower-cased) in time order, at most six;
// frames without a label are not listed.
std::vector<Pick> pickFrames(const std::vector<SynthFrame>& frames);

// "you" when the user's own rule over all the frames gives the segment's category;
// otherwise "measured" for a segment under review or from the local rollup, else "AI".
std::string decider(const SessionSegment& segment, const std::string& model,
                    const std::vector<SynthFrame>& frames, const std::vector<ActivityRule>& rules);

}  // namespace tavro::Evidence
