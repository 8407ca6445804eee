// Segment evidence and recaps.
#include <algorithm>
#include <utility>

#include "core/AppCore.h"
#include "core/Evidence.h"
#include "core/UIFormat.h"
#include "synthesis/ChatModel.h"
#include "synthesis/Provider.h"
#include "synthesis/Synthesizer.h"

namespace tavro {

namespace {

// Why no recap came, in words that follow "Couldn't write a recap: ".
std::string recapFailure(const ProviderError& error) {
  // Codes are compared one by one; any code not listed here, including an empty one, gets the
  // unreadable-response wording.
  const std::string code = error.telemetryCode();
  if (code == "offline") return "offline mode is on.";
  if (code == "auth") return "the AI provider rejected the API key.";
  if (code == "credits") return "the AI provider is out of credits.";
  if (code == "rate_limited") return "the AI provider is rate-limiting. Try again in a moment.";
  if (code == "unreachable") return "can't reach the AI provider.";
  return "the AI returned an unreadable response.";
}

}  // namespace

SegmentEvidence AppCore::segmentEvidence(const SessionSegment& segment, int64_t endMs,
                                         const std::string& model) {
  // The end is raised to at least one past the start, so a segment whose end equals or precedes
  // its start still reads a non-empty range; the read is capped at Evidence::kFramesRead frames.
  const std::vector<SynthFrame> frames = store_->frames().evidenceFrames(
      segment.startMs, std::max(endMs, segment.startMs + 1), Evidence::kFramesRead);
  SegmentEvidence out;
  out.decider = Evidence::decider(segment, model, frames, store_->rules().activityRules());
  out.review = segment.needsReview;
  // The picks are moved into the result, each with its timestamp also formatted as a clock time
  // for display.
  for (Evidence::Pick& pick : Evidence::pickFrames(frames)) {
    out.frames.push_back(
        {pick.ts, UIFormat::clock(pick.ts), std::move(pick.window), std::move(pick.excerpt)});
  }
  return out;
}

RecapResult AppCore::generateRecap(int64_t from, int64_t to, std::stop_token stop) {
  const std::vector<SynthFrame> frames = store_->frames().framesForSynthesis(from, to);
  // With no frames in the span, an empty result with no failure text comes back before any
  // provider is resolved, so nothing goes over the network.
  if (frames.empty()) return {};
  const ProviderConfig config =
      ProviderResolver::resolveSynthesis(*store_, credentials(), environmentLookup());
  if (!config.canReachProvider()) return {{}, "no AI provider is set up."};
  Provider provider(config, net_, Provider::kDefaultTimeout, parts_.clock);
  // A stop request cancels the chat in flight.
  provider.cancelWhen(std::move(stop));
  auto outcome = Synthesizer::tryRecap(frames, to, provider);
  if (auto* recap = std::get_if<Recap>(&outcome)) return {std::move(*recap), std::nullopt};
  // Any outcome that is not a Recap is read as a ProviderError and turned into words.
  return {{}, recapFailure(std::get<ProviderError>(outcome))};
}

}  // namespace tavro
