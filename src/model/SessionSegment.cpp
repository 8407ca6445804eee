#include "model/SessionSegment.h"

#include "model/RecordJson.h"

namespace tavro {

JsonFields::ordered_json SessionSegment::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<SessionSegment> SessionSegment::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<SessionSegment>(j);
}

}  // namespace tavro
