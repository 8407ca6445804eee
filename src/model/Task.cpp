#include "model/Task.h"

#include "model/RecordJson.h"

namespace tavro {

JsonFields::ordered_json Task::toJson() const { return RecordJson::writeRecord(*this); }

std::optional<Task> Task::fromJson(const JsonFields::json& j) {
  return RecordJson::readRecord<Task>(j);
}

}  // namespace tavro
