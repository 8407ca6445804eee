#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// One stretch of a summarised span with one category.
struct SessionSegment {
  int64_t startMs = 0;
  // Exclusive.
  int64_t endMs = 0;
  int64_t ms = 0;
  std::string category;
  bool billable = false;
  std::string title;
  std::string detail;
  // Name of the project the segment belongs to; absent when none.
  std::optional<std::string> project;
  // Set when nothing decided the category and the user should confirm it.
  bool needsReview = false;

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{
        field("startMs", &SessionSegment::startMs),
        field("endMs", &SessionSegment::endMs),
        field("ms", &SessionSegment::ms),
        field("category", &SessionSegment::category),
        field("billable", &SessionSegment::billable),
        field("title", &SessionSegment::title),
        field("detail", &SessionSegment::detail),
        field("project", &SessionSegment::project),
        field("needsReview", &SessionSegment::needsReview, FieldForm::defaultWhenMissing)};
  }

  // Texts compare exactly, byte for byte.
  friend bool operator==(const SessionSegment&, const SessionSegment&) = default;

  JsonFields::ordered_json toJson() const;
  // A missing or null "needsReview" reads as false; every other rule is strict.
  static std::optional<SessionSegment> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
