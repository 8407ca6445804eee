#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/SynthFrame.h"
#include "synthesis/SynthesisInput.h"

// The texts a model summary sends and the schema its reply must follow.
namespace tavro::Synthesizer {

// The system prompt from the input's categories, earlier segments, projects, profile and
// the rules the user taught (frames and span are not read).
std::string buildSystem(const SynthesisInput& input);

// One line per frame: "INDEX | DWELLs | signals | screen text".
std::string buildUserPrompt(const std::vector<SynthFrame>& frames, int64_t toMs);

// The strict JSON schema of a summary reply; built once, shared by every caller.
const nlohmann::ordered_json& sessionSummarySchema();

// The system prompt of a recap.
extern const char* const kRecapPrompt;

}  // namespace tavro::Synthesizer
