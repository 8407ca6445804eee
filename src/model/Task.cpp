#include "model/Task.h"

namespace tavro {

JsonFields::ordered_json Task::toJson() const {
  JsonFields::ordered_json j;
  JsonFields::putOpt(j, "id", id);
  j["projectId"] = projectId;
  j["name"] = name;
  j["archived"] = archived;
  return j;
}

std::optional<Task> Task::fromJson(const JsonFields::json& j) {
  Task t;
  if (!JsonFields::readOptInt64(j, "id", t.id) ||
      !JsonFields::readInt64(j, "projectId", t.projectId) ||
      !JsonFields::readString(j, "name", t.name) ||
      !JsonFields::readBool(j, "archived", t.archived)) {
    return std::nullopt;
  }
  return t;
}

}  // namespace tavro
