#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/Hints.h"
#include "model/JsonFields.h"

namespace tavro {

// An engagement of a client, with the hints that attribute work to it.
struct Project {
  std::optional<int64_t> id{};
  // Must name an existing client row.
  int64_t clientId = 0;
  std::string name{};
  std::optional<std::string> description{};
  bool billable = false;
  // Overrides the client's default rate.
  std::optional<double> hourlyRate{};
  std::optional<double> costRate{};
  std::string currency{};
  std::optional<double> budgetHours{};
  std::optional<double> fixedFee{};
  Hints hints{};
  bool archived = false;

  friend bool operator==(const Project&, const Project&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<Project> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
