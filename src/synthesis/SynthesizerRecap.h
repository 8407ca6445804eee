#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "model/Recap.h"
#include "model/SynthFrame.h"
#include "synthesis/ChatModel.h"
#include "synthesis/ProviderError.h"

// A client-ready list of what got done in a period, written by the model.
namespace tavro::Synthesizer {

// What got done in the span and the next step, or why the model did not say: the failed
// request, or a reply that holds no recap. Without frames the empty recap, unasked.
std::variant<Recap, ProviderError> tryRecap(const std::vector<SynthFrame>& frames, int64_t toMs,
                                            ChatModel& provider);

// What got done in the span and the next step, from the model; empty on any failure.
Recap recap(const std::vector<SynthFrame>& frames, int64_t toMs, ChatModel* provider);

}  // namespace tavro::Synthesizer
