#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/EvidenceFrame.h"
#include "model/JsonFields.h"

namespace tavro {

// Why a segment is what it is: who decided its category ("you", "AI" or "measured"),
// whether it needs review, and at most six representative frames.
struct SegmentEvidence {
  std::string decider;
  bool review = false;
  std::vector<EvidenceFrame> frames;

  friend bool operator==(const SegmentEvidence&, const SegmentEvidence&) = default;
  JsonFields::ordered_json toJson() const;
  static std::optional<SegmentEvidence> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
