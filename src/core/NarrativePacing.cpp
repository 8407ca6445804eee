/*
 * Paces narrative requests: onTick says whether a tick runs and whether it is forced, and
 * onResult, called after a run, sets the publication time and the retry flag that the next onTick
 * reads.
 */
#include "core/NarrativePacing.h"

#include "text/Unicode.h"

namespace tavro {

bool NarrativePacing::publishable(const SessionSummary& summary) {
  return !summary.degraded && Unicode::trim(summary.model) != "local" &&
         !Unicode::trim(summary.narrative).empty();
}

NarrativePacing::Tick NarrativePacing::onTick(bool recording, int64_t nowMs) {
  if (!recording) {
    previousTickRecording_ = false;
    return {};
  }
  const bool forced = retry_ || !previousTickRecording_;
  // A clock set back counts as "too soon" only until it passes the last publication again.
  if (!forced && lastPublicationMs_ && nowMs - *lastPublicationMs_ < kSpacingMs &&
      nowMs >= *lastPublicationMs_) {
    retry_ = false;
    previousTickRecording_ = true;
    return {};
  }
  return {true, forced};
}

void NarrativePacing::onResult(const Tick& tick, bool publishable, int64_t nowMs) {
  if (publishable) {
    lastPublicationMs_ = nowMs;
    retry_ = false;
  } else {
    // A failed forced attempt keeps the next tick forced; a failed unforced one is not retried as
    // forced.
    retry_ = tick.forced;
  }
  previousTickRecording_ = true;
}

}  // namespace tavro
