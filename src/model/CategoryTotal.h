#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/JsonFields.h"

namespace tavro {

// Milliseconds of a summary's segments in one category.
struct CategoryTotal {
  std::string category;
  int64_t ms = 0;

  friend bool operator==(const CategoryTotal&, const CategoryTotal&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<CategoryTotal> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
