#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// The rates that apply to one piece of work.
struct Resolved {
  std::optional<double> billableRate;
  std::optional<double> costRate;
  std::string currency;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("billableRate", &Resolved::billableRate),
                      field("costRate", &Resolved::costRate),
                      field("currency", &Resolved::currency)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const Resolved& a, const Resolved& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<Resolved> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
