#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/Hints.h"
#include "model/JsonFields.h"
#include "model/RecordFields.h"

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

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("id", &Project::id),
                      field("clientId", &Project::clientId),
                      field("name", &Project::name),
                      field("description", &Project::description),
                      field("billable", &Project::billable),
                      field("hourlyRate", &Project::hourlyRate),
                      field("costRate", &Project::costRate),
                      field("currency", &Project::currency),
                      field("budgetHours", &Project::budgetHours),
                      field("fixedFee", &Project::fixedFee),
                      field("hints", &Project::hints),
                      field("archived", &Project::archived)};
  }

  // Texts compare exactly, byte for byte.
  friend bool operator==(const Project&, const Project&) = default;

  JsonFields::ordered_json toJson() const;
  static std::optional<Project> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
