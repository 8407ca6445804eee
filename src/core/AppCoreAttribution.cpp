// Attribution of recorded time to projects.
#include <algorithm>
#include <chrono>
#include <unordered_set>
#include <utility>

#include "core/AppCore.h"
#include "core/AttributionPrompt.h"
#include "core/BlockCoverage.h"
#include "core/RecordedDays.h"
#include "domain/Attributor.h"
#include "synthesis/ChatModel.h"
#include "synthesis/Provider.h"
#include "synthesis/Synthesizer.h"

namespace tavro {

namespace {

// The start of the oldest recording whose days are not attributed yet; empty when none.
// Set when recording starts, so a recording ended by a crash or a quit is caught up at the
// next launch.
constexpr std::string_view kUnattributedSince = "unattributed_since";

// After a stop, the end of the recording is still being read: wait for it, but not for
// ever (a backlog of hours would otherwise hold the day's blocks back).
constexpr std::chrono::milliseconds kEstimationPoll{2000};
constexpr int kEstimationPolls = 60;
// While another attribution runs, the recorded days wait their turn.
constexpr std::chrono::milliseconds kBusyPoll{2000};

constexpr double kModelConfidence = 0.6;

// The stored mark; empty when there is none or it is not a time.
std::optional<int64_t> unattributedSince(const SettingStore& settings) {
  const std::optional<std::string> text = settings.setting(kUnattributedSince);
  if (!text || text->empty()) return std::nullopt;
  try {
    std::size_t used = 0;
    const long long value = std::stoll(*text, &used);
    if (used != text->size()) return std::nullopt;
    return static_cast<int64_t>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Releases the single-flight flag on every path out.
struct FlagRelease {
  AtomicBool& flag;
  ~FlagRelease() { flag.set(false); }
};

}  // namespace

AttributionResult AppCore::runAttributionSync(int64_t from, int64_t to,
                                              const std::optional<std::string>& intent,
                                              const std::stop_token& stop) {
  if (attributing_.exchange(true)) return {0, true};
  const FlagRelease release{attributing_};
  return {attributeSpan(from, to, intent, stop).value_or(0), false};
}

std::optional<int64_t> AppCore::attributeSpan(int64_t from, int64_t to,
                                              const std::optional<std::string>& intent,
                                              const std::stop_token& stop) {
  // A read that failed (another program holds the database, the disk failed) looks like
  // a day without segments, or without projects: nothing read then is written.
  const uint64_t failedReads = store_->failedReads();
  const auto readsFailed = [&] { return store_->failedReads() != failedReads; };
  const SessionSummary summary = synthesizeCached(from, to, stop);
  if (stop.stop_requested() || readsFailed()) return std::nullopt;
  if (summary.segments.empty()) return 0;
  const std::vector<SynthFrame> frames = store_->frames().framesForSynthesis(from, to);
  const std::vector<SegmentRep> reps = Synthesizer::segmentReps(summary, frames, to);
  const std::vector<Project> projects = store_->catalog().listProjects();
  std::unordered_set<int64_t> validIds;
  for (const Project& p : projects) {
    if (p.id) validIds.insert(*p.id);
  }

  // Hint matching first; the model only for what it leaves open.
  const std::size_t n = summary.segments.size();
  std::vector<std::optional<Attribution>> chosen(n);
  std::vector<std::size_t> unresolved;
  std::vector<AttributionPrompt::Activity> activities;
  for (std::size_t i = 0; i < n; ++i) {
    const SessionSegment& seg = summary.segments[i];
    const SegmentRep rep = i < reps.size() ? reps[i] : SegmentRep{};
    const std::optional<std::string> title = seg.project ? seg.project : rep.window;
    chosen[i] = Attributor::tier0Match(rep.app, title, rep.repo, projects);
    if (!chosen[i]) {
      unresolved.push_back(i);
      activities.push_back(AttributionPrompt::activityOf(seg, rep));
    }
  }
  if (!unresolved.empty() && !projects.empty()) {
    const ProviderConfig config =
        ProviderResolver::resolveText(*store_, credentials(), environmentLookup());
    if (config.canReachProvider()) {
      Provider provider(config, net_, Provider::kDefaultTimeout, parts_.clock);
      provider.cancelWhen(stop);
      const ChatOutcome outcome = provider.chat(
          AttributionPrompt::kSystem, AttributionPrompt::userMessage(projects, activities, intent),
          AttributionPrompt::kMaxTokens, false, std::nullopt);
      if (const auto* reply = std::get_if<ChatReply>(&outcome)) {
        for (const auto& [k, id] :
             AttributionPrompt::readReply(reply->content, unresolved.size(), validIds)) {
          chosen[unresolved[k]] = Attribution{id, kModelConfidence, {"llm"}};
        }
      }
    }
  }
  if (stop.stop_requested() || readsFailed()) return std::nullopt;

  std::vector<WorkBlock> planned;
  planned.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const SessionSegment& seg = summary.segments[i];
    WorkBlock b;
    if (chosen[i]) {
      b.projectId = chosen[i]->projectId;
      b.evidence = chosen[i]->evidence;
      b.confidence = chosen[i]->confidence;
    }
    b.evidence.push_back("synthesis:" + summary.model);
    b.startMs = seg.startMs;
    b.endMs = seg.endMs;
    b.durationMs = seg.ms;
    b.summary = seg.detail.empty() ? seg.title : seg.title + ": " + seg.detail;
    b.category = seg.category;
    b.billable = seg.billable;
    b.status = BlockStatus::suggested;
    b.source = BlockSource::cascade;
    planned.push_back(std::move(b));
  }
  // The blocks the user kept are read in the same transaction as the replacement, so
  // nothing that changes in between can be counted twice.
  return store_->blocks().replaceSuggestedCascade(
      from, to, [&](const std::vector<BlockCoverage::Span>& covering) {
        return BlockCoverage::uncovered(planned, covering);
      });
}

void AppCore::noteRecordingStarted() {
  storeWork_.post([this, start = state_.recordingSinceMs](const std::stop_token&) {
    // An older mark stays: its days are still waiting.
    if (!unattributedSince(store_->settings())) {
      store_->settings().setSetting(kUnattributedSince, std::to_string(start));
    }
  });
}

void AppCore::startPostStopAttribution() {
  attributionWork_.post([this, start = state_.recordingSinceMs](const std::stop_token& stop) {
    // The start's own mark may not be written yet; the start itself counts all the same.
    const uint64_t failedReads = store_->failedReads();
    const int64_t since = std::min(unattributedSince(store_->settings()).value_or(start), start);
    // An older mark that could not be read may still name days before this recording: it
    // stays for the catch-up at the next launch.
    attributeRecordedDays(since, stop, store_->failedReads() == failedReads);
  });
}

void AppCore::catchUpAttribution() {
  if (const auto since = unattributedSince(store_->settings())) {
    attributionWork_.post([this, since = *since](const std::stop_token& stop) {
      attributeRecordedDays(since, stop);
    });
  }
}

void AppCore::attributeRecordedDays(int64_t sinceMs, const std::stop_token& stop, bool sawTheMark) {
  for (int poll = 0; poll < kEstimationPolls; ++poll) {
    if (store_->frames().pendingFramesInRange(sinceMs, parts_.clock->nowMs()) == 0) break;
    if (!parts_.sleeper->sleepFor(kEstimationPoll, stop)) return;
  }
  while (attributing_.exchange(true)) {
    if (!parts_.sleeper->sleepFor(kBusyPoll, stop)) return;
  }
  bool written = false;
  {
    const FlagRelease release{attributing_};
    const int64_t now = parts_.clock->nowMs();
    // A clock that reads before the recording's start (set back, or corrected while it
    // ran) gives no span of the recording to attribute yet; like days whose blocks the
    // database refused, they are left to the catch-up at a later launch.
    written = now >= sinceMs;
    for (const auto& [from, to] :
         RecordedDays::between(sinceMs, now, [this](int64_t t) { return startOfDay(t); })) {
      written = attributeSpan(from, to, std::nullopt, stop).has_value();
      // A quit leaves the mark, so the next launch finishes the job.
      if (stop.stop_requested()) return;
      if (!written) break;
    }
  }
  written = written && sawTheMark;
  onMain([this, written, sinceMs] {
    // Whether a recording started meanwhile is read here; the mark is written after the one
    // that recording's start asked for.
    std::optional<int64_t> running;
    if (state_.recording) running = state_.recordingSinceMs;
    storeWork_.post([this, written, sinceMs, running](const std::stop_token&) {
      if (!written) {
        // The mark goes back to the oldest time still waiting, also when setting it at the
        // start failed.
        const std::optional<int64_t> mark = unattributedSince(store_->settings());
        if (!mark || *mark > sinceMs) {
          store_->settings().setSetting(kUnattributedSince, std::to_string(sinceMs));
        }
        return;
      }
      // A recording started meanwhile keeps its own mark.
      store_->settings().setSetting(kUnattributedSince, running ? std::to_string(*running) : "");
    });
  });
}

}  // namespace tavro
