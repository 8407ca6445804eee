#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/JsonFields.h"

namespace tavro {

// A kind of activity that time falls into; rules, segments and blocks refer to it by name.
struct Category {
  std::optional<int64_t> id;
  std::string name;
  // "#" and six hexadecimal digits.
  std::string color;
  // What belongs in the category, handed to the model.
  std::string details;
  bool billableDefault = false;
  // Idle or away time: never billable, never offered as an answer to a question.
  bool isIdle = false;
  int64_t ordering = 0;
  bool archived = false;

  friend bool operator==(const Category&, const Category&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<Category> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
