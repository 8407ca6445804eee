#include "model/WindowSignal.h"

#include "model/RecordJson.h"

namespace tavro {

bool operator==(const WindowSignal& a, const WindowSignal& b) { return sameFields(a, b); }

JsonFields::ordered_json WindowSignal::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<WindowSignal> WindowSignal::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<WindowSignal>(j);
}

}  // namespace tavro
