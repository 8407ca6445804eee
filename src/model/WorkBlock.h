#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "model/BlockSource.h"
#include "model/BlockStatus.h"
#include "model/JsonFields.h"
#include "model/RecordFields.h"

namespace tavro {

// A span of the user's time attributed to a project, with its billing state.
struct WorkBlock {
  // Absent for a block not yet stored.
  std::optional<int64_t> id;
  // Absent when unattributed.
  std::optional<int64_t> projectId;
  std::optional<int64_t> taskId;
  int64_t startMs = 0;
  int64_t endMs = 0;
  // Counted duration as its creator set it; never recomputed from the two ends.
  int64_t durationMs = 0;
  std::string summary;
  std::optional<std::string> category;
  std::vector<std::string> evidence;
  bool billable = false;
  std::optional<double> rateSnapshot;
  std::optional<double> costSnapshot;
  std::optional<std::string> currency;
  std::optional<double> amount;
  double confidence = 0;
  BlockStatus status = BlockStatus::suggested;
  BlockSource source = BlockSource::cascade;
  // The general update, the billing update and approval leave a locked block alone.
  bool locked = false;
  std::optional<int64_t> invoiceId;

  // From `durationMs`, not from the two ends.
  double hours() const { return static_cast<double>(durationMs) / 3'600'000.0; }

  // Members in declared order with their keys (see RecordFields.h).
  static constexpr auto fields() {
    return std::tuple{field("id", &WorkBlock::id),
                      field("projectId", &WorkBlock::projectId),
                      field("taskId", &WorkBlock::taskId),
                      field("startMs", &WorkBlock::startMs),
                      field("endMs", &WorkBlock::endMs),
                      field("durationMs", &WorkBlock::durationMs),
                      field("summary", &WorkBlock::summary),
                      field("category", &WorkBlock::category),
                      field("evidence", &WorkBlock::evidence),
                      field("billable", &WorkBlock::billable),
                      field("rateSnapshot", &WorkBlock::rateSnapshot),
                      field("costSnapshot", &WorkBlock::costSnapshot),
                      field("currency", &WorkBlock::currency),
                      field("amount", &WorkBlock::amount),
                      field("confidence", &WorkBlock::confidence),
                      field("status", &WorkBlock::status),
                      field("source", &WorkBlock::source),
                      field("locked", &WorkBlock::locked),
                      field("invoiceId", &WorkBlock::invoiceId)};
  }

  // Texts compare as Unicode text: canonically equivalent spellings are equal.
  friend bool operator==(const WorkBlock& a, const WorkBlock& b);

  JsonFields::ordered_json toJson() const;
  static std::optional<WorkBlock> fromJson(const JsonFields::json& j);
};

}  // namespace tavro
