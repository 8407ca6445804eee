#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/JsonFields.h"

namespace tavro {

// A piece of a project.
struct Task {
  std::optional<int64_t> id;
  // Must name an existing project row.
  int64_t projectId = 0;
  std::string name;
  bool archived = false;

  friend bool operator==(const Task&, const Task&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<Task> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
