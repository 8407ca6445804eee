#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// Milliseconds of a summary's segments in one category.
struct CategoryTotal {
  std::string category;
  int64_t ms = 0;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("category", &CategoryTotal::category), field("ms", &CategoryTotal::ms)};
  }

  // Texts compare exactly, byte for byte.
  friend bool operator==(const CategoryTotal&, const CategoryTotal&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<CategoryTotal> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
