#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "model/CategoryTotal.h"
#include "model/JsonFields.h"
#include "model/RecordFields.h"
#include "model/SessionSegment.h"

namespace tavro {

// The summary of one span: what the Record page shows and `synth_cache` stores.
struct SessionSummary {
  int64_t fromMs = 0;
  // Exclusive.
  int64_t toMs = 0;
  int64_t totalMs = 0;
  std::string narrative;
  std::vector<CategoryTotal> categories;
  std::vector<SessionSegment> segments;
  // Frames of the span still waiting for estimation when the summary was made.
  int64_t pending = 0;
  // A model summary was asked for, failed, and the local rollup stands in its place.
  bool degraded = false;
  // Model identifier, "local" for the local rollup, empty for the empty summary.
  std::string model;
  std::optional<std::string> error;
  std::optional<std::string> errorCode;

  // The summary of a span that has no frame.
  static SessionSummary empty(int64_t fromMs, int64_t toMs, int64_t pending);

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("fromMs", &SessionSummary::fromMs),
                      field("toMs", &SessionSummary::toMs),
                      field("totalMs", &SessionSummary::totalMs),
                      field("narrative", &SessionSummary::narrative),
                      field("categories", &SessionSummary::categories),
                      field("segments", &SessionSummary::segments),
                      field("pending", &SessionSummary::pending),
                      field("degraded", &SessionSummary::degraded),
                      field("model", &SessionSummary::model),
                      field("error", &SessionSummary::error),
                      field("errorCode", &SessionSummary::errorCode)};
  }

  // Texts compare exactly, byte for byte.
  friend bool operator==(const SessionSummary&, const SessionSummary&) = default;

  JsonFields::ordered_json toJson() const;
  // All or nothing: a missing required key, a null in one or a value of the wrong JSON
  // type makes the whole object unreadable.
  static std::optional<SessionSummary> fromJson(const JsonFields::json& j);

  // The stored text of `summary_json`; invalid UTF-8 is written as U+FFFD.
  std::string toJsonText() const;
  static std::optional<SessionSummary> fromJsonText(std::string_view text);
};

}  // namespace tavro
