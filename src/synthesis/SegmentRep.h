#pragma once

#include <optional>
#include <string>

namespace tavro {

// The frame that stands for one segment, as attribution matches it to a project.
struct SegmentRep {
  // Empty when the frame names no application or the segment has no frame.
  std::string app;
  std::optional<std::string> window;
  std::optional<std::string> repo;

  friend bool operator==(const SegmentRep&, const SegmentRep&) = default;
};

}  // namespace tavro
