#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ActivityRule.h"
#include "model/CatDesc.h"
#include "model/ProjDesc.h"
#include "model/SessionSegment.h"
#include "model/SynthFrame.h"

namespace tavro {

// Everything one summary of a span is made from, named so that callers build it with
// designated initializers: `{.frames = ..., .fromMs = ..., .toMs = ..., .cats = ...}`.
// Every member has an initializer, so that leaving one out is not a warning.
struct SynthesisInput {
  // The span's estimated frames in ascending `ts`.
  std::vector<SynthFrame> frames{};
  int64_t fromMs = 0;
  // Exclusive; the last frame's dwell ends here.
  int64_t toMs = 0;
  // Frames of the span still waiting for estimation, copied into the summary.
  int64_t pending = 0;
  std::vector<CatDesc> cats{};
  std::vector<ProjDesc> projects{};
  std::vector<ActivityRule> rules{};
  // Segments already logged earlier in the span, for the model's continuity.
  std::vector<SessionSegment> previous{};
  // The user's line of work, redacted; absent when the user gave none.
  std::optional<std::string> profile{};
};

}  // namespace tavro
