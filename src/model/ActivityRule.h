#pragma once

#include <string>
#include <tuple>

#include "model/RecordFields.h"
#include "model/RuleSource.h"

namespace tavro {

// A rule the user taught (or a seeded one): text that maps to a category.
struct ActivityRule {
  // Lower-case as stored.
  std::string matchValue;
  std::string category;
  bool billable = false;
  RuleSource source = RuleSource::prior;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{
        field("matchValue", &ActivityRule::matchValue), field("category", &ActivityRule::category),
        field("billable", &ActivityRule::billable), field("source", &ActivityRule::source)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const ActivityRule& a, const ActivityRule& b);
};

}  // namespace tavro
