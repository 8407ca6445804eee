#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"
#include "model/RoundingMode.h"

namespace tavro {

// Who pays: a row of `client`.
struct Client {
  // Absent before the row is stored.
  std::optional<int64_t> id{};
  std::string name{};
  // Standard hourly rate in `currency`.
  std::optional<double> defaultRate{};
  std::string currency{};
  // Billing rounding increment in minutes; 0 means no rounding.
  int64_t roundingIncrementMin = 0;
  RoundingMode roundingMode = RoundingMode::nearest;
  bool archived = false;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("id", &Client::id),
                      field("name", &Client::name),
                      field("defaultRate", &Client::defaultRate),
                      field("currency", &Client::currency),
                      field("roundingIncrementMin", &Client::roundingIncrementMin),
                      field("roundingMode", &Client::roundingMode),
                      field("archived", &Client::archived)};
  }

  // Texts compare exactly, byte for byte.
  friend bool operator==(const Client&, const Client&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<Client> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
