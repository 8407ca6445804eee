#include "model/SegmentEvidence.h"

#include "model/RecordJson.h"

namespace tavro {

JsonFields::ordered_json SegmentEvidence::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<SegmentEvidence> SegmentEvidence::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<SegmentEvidence>(j);
}

}  // namespace tavro
