#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// What was done in a period and the suggested next step.
struct Recap {
  std::vector<std::string> done;
  std::optional<std::string> next;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("done", &Recap::done), field("next", &Recap::next)};
  }

  // Texts compare exactly, byte for byte.
  friend bool operator==(const Recap&, const Recap&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<Recap> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
