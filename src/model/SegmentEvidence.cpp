#include "model/SegmentEvidence.h"

namespace tavro {

JsonFields::ordered_json SegmentEvidence::toJson() const {
  JsonFields::ordered_json j;
  j["decider"] = decider;
  j["review"] = review;
  j["frames"] = JsonFields::listToJson(frames);
  return j;
}

std::optional<SegmentEvidence> SegmentEvidence::fromJson(const JsonFields::json& j) {
  SegmentEvidence e;
  if (!JsonFields::readString(j, "decider", e.decider) ||
      !JsonFields::readBool(j, "review", e.review) ||
      !JsonFields::readList(j, "frames", e.frames)) {
    return std::nullopt;
  }
  return e;
}

}  // namespace tavro
