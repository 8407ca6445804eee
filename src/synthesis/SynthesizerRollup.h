#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/CategoryTotal.h"
#include "model/SessionSummary.h"
#include "model/SynthFrame.h"
#include "synthesis/SynthesisInput.h"

// The summary made on the device, without a language model, and its parts.
namespace tavro::Synthesizer {

// The span's summary from its frames, categories, rules and projects alone (the model-only
// inputs `previous` and `profile` are not read): `model` "local", never degraded.
SessionSummary localRollup(const SynthesisInput& input);

// "r:repo", "w:window", "a:app" or "?": what the frame shows the user working on.
std::string activityKey(const SynthFrame& frame);

// The activity key with the most dwell over frames first ... last; ties go to the key
// seen first in the range.
std::string domKey(const std::vector<std::string>& keys, const std::vector<int64_t>& dwell,
                   std::size_t first, std::size_t last);

int64_t rangeDwell(const std::vector<int64_t>& dwell, std::size_t first, std::size_t last);

// Trimmed; longer than `max` scalars: its first max - 1 scalars and "…".
std::string trimLabel(std::string_view text, int max);

std::string trimEnd(std::string_view text);

std::string localNarrative(const std::vector<CategoryTotal>& totals, int64_t totalMs,
                           std::size_t frameCount);

}  // namespace tavro::Synthesizer
