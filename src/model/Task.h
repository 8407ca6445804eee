#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// A piece of a project.
struct Task {
  std::optional<int64_t> id;
  // Must name an existing project row.
  int64_t projectId = 0;
  std::string name;
  bool archived = false;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("id", &Task::id), field("projectId", &Task::projectId),
                      field("name", &Task::name), field("archived", &Task::archived)};
  }

  // Texts compare exactly, byte for byte.
  friend bool operator==(const Task&, const Task&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<Task> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
