#pragma once

#include <string>
#include <variant>
#include <vector>

#include "model/SessionSegment.h"
#include "model/SessionSummary.h"
#include "synthesis/ChatModel.h"
#include "synthesis/ProviderError.h"
#include "synthesis/SynthesisInput.h"

// The span's summary written by a language model, with the local rollup as its fallback.
namespace tavro::Synthesizer {

// How one model attempt asks.
struct ModelAttempt {
  // The identifier recorded in the summary.
  std::string model;
  // The strict reply schema; otherwise a plain JSON object is asked for.
  bool useSchema = true;
};

// The span's summary from the model: a strict-schema attempt, then a plain JSON attempt,
// then the local rollup marked degraded with the first attempt's failure. Without frames
// the empty summary; without a model the local rollup. Never fails.
SessionSummary summarizeSession(const SynthesisInput& input, ChatModel* provider);

// One model attempt.
std::variant<SessionSummary, ProviderError> tryLLM(const SynthesisInput& input, ChatModel& provider,
                                                   const ModelAttempt& attempt);

// Merges each segment into the one before it when category and project are equal.
std::vector<SessionSegment> consolidate(const std::vector<SessionSegment>& segments);

}  // namespace tavro::Synthesizer
