#pragma once

#include <cstdint>
#include <vector>

#include "model/Recap.h"
#include "model/SynthFrame.h"
#include "synthesis/ChatModel.h"

// A client-ready list of what got done in a period, written by the model.
namespace tavro::Synthesizer {

// What got done in the span and the next step, from the model; empty on any failure.
Recap recap(const std::vector<SynthFrame>& frames, int64_t toMs, ChatModel* provider);

}  // namespace tavro::Synthesizer
