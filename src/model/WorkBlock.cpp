#include "model/WorkBlock.h"

#include "model/RecordJson.h"

namespace tavro {

bool operator==(const WorkBlock& a, const WorkBlock& b) { return sameFields(a, b); }

JsonFields::ordered_json WorkBlock::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<WorkBlock> WorkBlock::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<WorkBlock>(j);
}

}  // namespace tavro
