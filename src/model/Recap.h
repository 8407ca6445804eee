#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/JsonFields.h"

namespace tavro {

// What was done in a period and the suggested next step.
struct Recap {
  std::vector<std::string> done;
  std::optional<std::string> next;

  friend bool operator==(const Recap&, const Recap&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<Recap> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
