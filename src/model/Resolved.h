#pragma once

#include <optional>
#include <string>

#include "model/JsonFields.h"

namespace tavro {

// The rates that apply to one piece of work.
struct Resolved {
  std::optional<double> billableRate;
  std::optional<double> costRate;
  std::string currency;

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const Resolved& a, const Resolved& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<Resolved> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
