#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Overview.h"
#include "model/OverviewRow.h"

// The statistics of a period (active and idle time, calendar, busiest day, time per
// repository and per application) from its estimated frames.
namespace tavro::OverviewBuilder {

// `rows` in ascending `ts`; `toMs` ends the last row; `selected` narrows everything but
// the repository list to one repository (ASCII letters compared without case).
Overview build(const std::vector<OverviewRow>& rows, int64_t toMs,
               const std::optional<std::string>& selected);

// The same statistics taken one row at a time, so a year of rows can be counted as the
// store reads them instead of being copied out first. Rows come in ascending `ts`; a row's
// texts need to live only for its `add`.
class Accumulator {
 public:
  explicit Accumulator(std::optional<std::string> selected);
  ~Accumulator();
  Accumulator(const Accumulator&) = delete;
  Accumulator& operator=(const Accumulator&) = delete;

  void add(const OverviewRowView& row);
  // `toMs` ends the last row. Call once.
  Overview finish(int64_t toMs);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavro::OverviewBuilder
