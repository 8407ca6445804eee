#pragma once

#include <cstdint>
#include <optional>

#include "model/SessionSummary.h"

namespace tavro {

// When the live narrative loop asks for a new narrative: on the first tick of every
// recording it notices, then no sooner than 3 minutes after the last publishable one,
// and on every tick while a forced attempt keeps failing. The state lives as long as the
// loop; pauses of recording do not reset it.
class NarrativePacing {
 public:
  static constexpr int64_t kSpacingMs = 180'000;

  struct Tick {
    bool run = false;
    // The first tick of a recording, or a retry after a forced attempt failed.
    bool forced = false;
  };

  // Whether a tick's summary may stand as the live narrative: not degraded, not the local
  // rollup, and saying something. The empty summary of a day with nothing estimated yet
  // (no model wrote it, so it names none) counts: it is what the day has so far, and its
  // publication starts the spacing, so the model is not asked again within 3 minutes.
  static bool publishable(const SessionSummary& summary);

  // One tick with the recording switch as the loop read it.
  Tick onTick(bool recording, int64_t nowMs);
  // The outcome of a tick that ran; `publishable` whether or not recording was still on
  // when it was to be published.
  void onResult(const Tick& tick, bool publishable, int64_t nowMs);

 private:
  std::optional<int64_t> lastPublicationMs_;
  bool previousTickRecording_ = false;
  bool retry_ = false;
};

}  // namespace tavro
