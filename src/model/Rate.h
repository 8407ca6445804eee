#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RateScope.h"
#include "model/RecordFields.h"

namespace tavro {

// One row of the rate table; a change of rate is a new row with a later `validFrom`.
struct Rate {
  std::optional<int64_t> id{};
  RateScope scope = RateScope::workspace;
  // Absent for "workspace".
  std::optional<int64_t> scopeId{};
  std::optional<double> billableRate{};
  std::optional<double> costRate{};
  std::string currency{};
  int64_t validFrom = 0;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("id", &Rate::id),
                      field("scope", &Rate::scope),
                      field("scopeId", &Rate::scopeId),
                      field("billableRate", &Rate::billableRate),
                      field("costRate", &Rate::costRate),
                      field("currency", &Rate::currency),
                      field("validFrom", &Rate::validFrom)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const Rate& a, const Rate& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<Rate> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
