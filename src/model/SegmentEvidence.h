#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "model/EvidenceFrame.h"
#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// Why a segment is what it is: who decided its category ("you", "AI" or "measured"),
// whether it needs review, and at most six representative frames.
struct SegmentEvidence {
  std::string decider;
  bool review = false;
  std::vector<EvidenceFrame> frames;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("decider", &SegmentEvidence::decider),
                      field("review", &SegmentEvidence::review),
                      field("frames", &SegmentEvidence::frames)};
  }

  // Texts compare exactly, byte for byte.
  friend bool operator==(const SegmentEvidence&, const SegmentEvidence&) = default;
  JsonFields::ordered_json toJson() const;
  static std::optional<SegmentEvidence> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
