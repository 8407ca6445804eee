// Cached synthesis and the two live loops.
#include <chrono>
#include <unordered_map>

#include "core/AppCore.h"
#include "core/ProfilePrompt.h"
#include "core/UIFormat.h"
#include "synthesis/ChatModel.h"
#include "synthesis/Diagnostics.h"
#include "synthesis/Provider.h"
#include "synthesis/ProviderResolver.h"
#include "synthesis/Synthesizer.h"
#include "text/Unicode.h"

namespace tavro {

namespace {

constexpr std::chrono::milliseconds kLiveSummaryPeriod{5000};
constexpr std::chrono::milliseconds kLiveNarrativePeriod{15000};
// A subject becomes a question after this much time in a span.
constexpr int64_t kSubjectMinMs = 600000;

// The summaries' project hints: repository folders, then keywords. Application and domain
// hints stay out of the prompt.
std::string projectHint(const Hints& hints) {
  std::string out;
  for (const auto* list : {&hints.repoPaths, &hints.keywords}) {
    for (const std::string& hint : *list) {
      if (!out.empty()) out += ", ";
      out += hint;
    }
  }
  return out;
}

}  // namespace

int64_t AppCore::startOfDay(int64_t ms) const { return UIFormat::startOfDayMs(ms); }

void AppCore::drainBackgroundWork() {
  storeWork_.drain();
  quickWork_.drain();
  attributionWork_.drain();
}

std::optional<std::string> AppCore::profilePrompt() {
  return ProfilePrompt::build(store_->settings().setting("profile_role"),
                              store_->settings().setting("profile_summary"));
}

SynthesisInput AppCore::synthesisInput(int64_t from, int64_t to, std::vector<SynthFrame> frames,
                                       int64_t pending, bool withProfile) {
  SynthesisInput input{.frames = std::move(frames), .fromMs = from, .toMs = to, .pending = pending};
  for (const Category& c : store_->catalog().listCategories()) {
    input.cats.push_back({c.name, c.details, c.billableDefault, c.isIdle});
  }
  for (const Project& p : store_->catalog().listProjects()) {
    input.projects.push_back({p.name, projectHint(p.hints)});
  }
  input.rules = store_->rules().activityRules();
  if (withProfile) input.profile = profilePrompt();
  return input;
}

SessionSummary AppCore::synthesizeCached(int64_t from, int64_t to, const std::stop_token& stop) {
  return synthesize(from, to, stop).summary;
}

AppCore::Synthesized AppCore::synthesize(int64_t from, int64_t to, const std::stop_token& stop) {
  // Taken before any input is read: an invalidation from here on keeps this result out of
  // both caches.
  const uint64_t generation = memCache_.generation();
  // The key alone decides a hit, so the frames' texts are read only for a computation.
  if (const auto span = store_->frames().estimatedSpan(from, to)) {
    const SynthMemCache::Key key{from, span->count, span->newestTs};
    if (auto hit = memCache_.get(key)) return {canonicalize(*hit), generation};
    if (auto row = store_->settings().synthCache(from);
        row && row->frameCount == key.frameCount && row->newestTs == key.newestTs) {
      if (auto decoded = SessionSummary::fromJsonText(row->summaryJSON)) {
        memCache_.storeIfCurrent(key, *decoded, generation);
        return {canonicalize(*decoded), generation};
      }
    }
  }

  std::vector<SynthFrame> frames = store_->frames().framesForSynthesis(from, to);
  const int64_t pending = store_->frames().pendingFramesInRange(from, to);
  // Keyed by the frames read: one estimated since the look above belongs to this result.
  const SynthMemCache::Key key{from, static_cast<int64_t>(frames.size()),
                               frames.empty() ? 0 : frames.back().ts};

  const SynthesisInput input = synthesisInput(from, to, std::move(frames), pending, true);
  const ProviderConfig config =
      ProviderResolver::resolveSynthesis(*store_, credentials(), environmentLookup());
  SessionSummary result;
  if (config.canReachProvider() && !input.frames.empty()) {
    Provider provider(config, net_, Provider::kDefaultTimeout, parts_.clock);
    provider.cancelWhen(stop);
    result = Synthesizer::summarizeSession(input, &provider);
  } else {
    // The empty summary without frames, the local rollup without a model.
    result = Synthesizer::summarizeSession(input, nullptr);
  }
  // A result cut short by a quit says nothing about the model.
  if (stop.stop_requested()) return {canonicalize(result), generation};

  // Questions are filed only with the rules the result was computed with.
  if (memCache_.generation() == generation) {
    for (const Subject& s :
         Synthesizer::detectSubjects(input.frames, to, input.rules, kSubjectMinMs)) {
      // A subject of a kind the store does not know is not worth a question.
      const std::optional<SuggestionKind> kind = suggestionKindFromRawValue(s.kind);
      if (!kind) continue;
      store_->rules().upsertSuggestion(s.subject, *kind, s.totalMs, s.sample,
                                       parts_.clock->nowMs());
    }
  }
  if (result.degraded && result.errorCode && *result.errorCode != "offline") {
    diagnostics_->reportDegraded(
        "synthesis", *result.errorCode,
        {{"model", config.model}, {"frames", std::to_string(input.frames.size())}});
  }

  std::function<void()> persist;
  if (!result.degraded) {
    persist = [&] {
      store_->settings().putSynthCache(from, key.frameCount, key.newestTs, result.toJsonText(),
                                       parts_.clock->nowMs());
    };
  }
  memCache_.storeIfCurrent(key, result, generation, persist);
  return {canonicalize(result), generation};
}

SessionSummary AppCore::liveRollup(int64_t from, int64_t to) {
  std::vector<SynthFrame> frames = store_->frames().framesForSynthesis(from, to);
  const int64_t pending = store_->frames().pendingFramesInRange(from, to);
  return Synthesizer::localRollup(synthesisInput(from, to, std::move(frames), pending, false));
}

SessionSummary AppCore::canonicalize(const SessionSummary& summary) {
  const auto aliases = store_->catalog().projectAliases();
  if (aliases.empty()) return summary;
  std::unordered_map<std::string, std::string> canonical;
  for (const auto& a : aliases) canonical[Unicode::lower(a.alias)] = a.canonical;
  SessionSummary out = summary;
  for (SessionSegment& seg : out.segments) {
    if (!seg.project) continue;
    if (auto it = canonical.find(Unicode::lower(*seg.project)); it != canonical.end()) {
      seg.project = it->second;
    }
  }
  return out;
}

void AppCore::publishLiveRollup(bool refreshQuestions) {
  const uint64_t generation = memCache_.generation();
  const uint64_t failedReads = store_->failedReads();
  const int64_t now = parts_.clock->nowMs();
  SessionSummary summary = canonicalize(liveRollup(startOfDay(now), now));
  // Read here, not on the main thread, which never waits on the store.
  uint64_t ticket = 0;
  std::optional<std::vector<Suggestion>> pending;
  if (refreshQuestions) pending = readPendingSuggestions(ticket);
  // Reads that failed (another program holds the database) would show the day and its
  // questions as empty: what is shown stays until the database answers again.
  if (store_->failedReads() != failedReads) return;
  onMain([this, generation, ticket, summary = std::move(summary),
          pending = std::move(pending)]() mutable {
    // A stop the main thread has seen publishes nothing more. A rollup made with the rules
    // and projects of before a change would undo, for up to a tick, the one the change
    // asked for.
    if (!state_.recording || generation != memCache_.generation()) return;
    publish(&AppState::liveSummary, StateField::liveSummary,
            std::optional<SessionSummary>(std::move(summary)));
    if (pending) publishPendingSuggestions(std::move(*pending), ticket);
  });
}

void AppCore::recomputeLiveNow() {
  if (!recFlag_->get()) return;
  quickWork_.post([this](const std::stop_token&) { publishLiveRollup(false); });
}

std::optional<LiveNarrative> AppCore::liveNarrativeFor(int64_t spanFromMs) const {
  const auto& narrative = state_.liveNarrative;
  // Yesterday's narrative must not stand over today's summary.
  if (!narrative || narrative->atMs < spanFromMs) return std::nullopt;
  return narrative;
}

bool AppCore::invalidateSynthesis(const std::function<bool()>& change) {
  return memCache_.invalidate(change);
}

// Both live loops tick only while recording; while it is off they sleep until it starts
// again, so an app left in the tray wakes for nothing.
void AppCore::liveSummaryLoop(const std::stop_token& stop) {
  while (recFlag_->waitFor(true, stop) && parts_.sleeper->sleepFor(kLiveSummaryPeriod, stop)) {
    if (recFlag_->get()) publishLiveRollup(true);
  }
}

void AppCore::liveNarrativeLoop(const std::stop_token& stop) {
  for (;;) {
    if (!recFlag_->get()) {
      // The pacing hears of the pause, so the next recording starts with a narrative.
      narrativePacing_.onTick(false, parts_.clock->nowMs());
      if (!recFlag_->waitFor(true, stop)) break;
    }
    if (!parts_.sleeper->sleepFor(kLiveNarrativePeriod, stop)) break;
    const int64_t now = parts_.clock->nowMs();
    const NarrativePacing::Tick tick = narrativePacing_.onTick(recFlag_->get(), now);
    if (!tick.run) continue;
    const uint64_t failedReads = store_->failedReads();
    const Synthesized result = synthesize(startOfDay(now), now, stop);
    if (stop.stop_requested()) break;
    // A narrative made before a change of rules or projects is not shown after it, nor one
    // made from reads that failed; the tick counts as one without a narrative, so the next
    // tick tries again.
    const bool publishable = NarrativePacing::publishable(result.summary) &&
                             result.generation == memCache_.generation() &&
                             store_->failedReads() == failedReads;
    if (publishable) {
      onMain([this, generation = result.generation,
              narrative = LiveNarrative{result.summary.narrative, now, result.summary.model}] {
        if (!state_.recording || generation != memCache_.generation()) return;
        publish(&AppState::liveNarrative, StateField::liveNarrative,
                std::optional<LiveNarrative>(narrative));
      });
    }
    narrativePacing_.onResult(tick, publishable, now);
  }
}

}  // namespace tavro
