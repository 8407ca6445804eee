// Cached synthesis and the two live loops.
#include "core/AppCore.h"

namespace tavro {

SessionSummary AppCore::synthesizeCached(int64_t from, int64_t to, std::stop_token) {
  return SessionSummary::empty(from, to, 0);
}

SessionSummary AppCore::liveRollup(int64_t from, int64_t to) {
  return SessionSummary::empty(from, to, 0);
}

SessionSummary AppCore::canonicalize(const SessionSummary& summary) { return summary; }

void AppCore::recomputeLiveNow() {}

std::optional<LiveNarrative> AppCore::liveNarrativeFor(int64_t) const { return std::nullopt; }

void AppCore::invalidateSynthesis() {}

void AppCore::liveSummaryLoop(std::stop_token) {}

void AppCore::liveNarrativeLoop(std::stop_token) {}

}  // namespace tavro
