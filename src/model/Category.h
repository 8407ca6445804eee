#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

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

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("id", &Category::id),
                      field("name", &Category::name),
                      field("color", &Category::color),
                      field("details", &Category::details),
                      field("billableDefault", &Category::billableDefault),
                      field("isIdle", &Category::isIdle),
                      field("ordering", &Category::ordering),
                      field("archived", &Category::archived)};
  }

  // Texts compare exactly, byte for byte.
  friend bool operator==(const Category&, const Category&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<Category> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
