/*
 * Turns a language model's reply into a session summary. tryLLM builds the prompts, calls the chat
 * model, cuts the JSON object out of the reply and decodes it with strict type checks. Each reply
 * entry's frame-index range then becomes a SessionSegment over frames no earlier entry has
 * claimed, and consolidate merges neighbouring segments. summarizeSession runs a schema attempt
 * and then a plain one; a model summary gets the user's rule overrides, while two failures fall
 * back to the local rollup marked degraded. The `claimed` flags shared across buildSegment calls
 * mean the reply's order decides which entry owns an overlapping frame.
 */
#include "synthesis/SynthesizerSummary.h"

#include <algorithm>

#include <fmt/format.h>

#include "domain/Estimate.h"
#include "model/JsonFields.h"
#include "synthesis/SynthesizerHelpers.h"
#include "synthesis/SynthesizerPrompts.h"
#include "synthesis/SynthesizerRollup.h"
#include "synthesis/SynthesizerSubjects.h"
#include "synthesis/SynthesizerText.h"
#include "text/Unicode.h"

namespace tavro::Synthesizer {

namespace {

constexpr int64_t kMaxTokens = 8192;
// Once matchText passes this many clusters, both it and signalsText stop growing, since one check
// guards both.
constexpr std::size_t kMatchTextClusters = 1999;

// One segment of the model's reply, every key optional.
struct LlmSeg {
  // `start` and `end` are inclusive indices into the input frames, and buildSegment clamps them
  // into range.
  int64_t start = 0;
  int64_t end = 0;
  std::string category;
  std::string title;
  std::string detail;
  std::optional<std::string> project;
};

struct LlmOut {
  std::string narrative;
  std::vector<LlmSeg> segments;
};

using json = nlohmann::json;

// A missing or null key keeps the default; any other JSON type than the expected one
// makes the reply unreadable. The descriptions name no numbers, so that classifying a
// failure text never mistakes a position for an HTTP status.
bool readText(const json& object, const char* key, std::string& out, std::string& why) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) {
    why = fmt::format("\"{}\" is not a string", key);
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// JsonFields::asInt64 decides what counts as an integer. A missing or null key leaves `out` at its
// current value, which is 0 for a fresh LlmSeg.
bool readIndex(const json& object, const char* key, int64_t& out, std::string& why) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  const auto value = JsonFields::asInt64(*it);
  if (!value) {
    why = fmt::format("\"{}\" is not an integer", key);
    return false;
  }
  out = *value;
  return true;
}

std::optional<LlmOut> decodeLlmOut(const std::string& text, std::string& why) {
  // Parsing with exceptions off turns malformed text into a discarded value instead of a throw.
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    why = "the reply is not a JSON object";
    return std::nullopt;
  }
  LlmOut out;
  if (!readText(j, "narrative", out.narrative, why)) return std::nullopt;
  const auto segs = j.find("segments");
  // A reply without segments still decodes; tryLLM then fails it for having no segments.
  if (segs == j.end() || segs->is_null()) return out;
  if (!segs->is_array()) {
    why = "\"segments\" is not a list";
    return std::nullopt;
  }
  // A single bad entry rejects the whole reply. The || chain stops at the first failing key, so
  // `why` names that key.
  for (const json& s : *segs) {
    if (!s.is_object()) {
      why = "a segment is not an object";
      return std::nullopt;
    }
    LlmSeg seg;
    std::string project;
    if (!readIndex(s, "start", seg.start, why) || !readIndex(s, "end", seg.end, why) ||
        !readText(s, "category", seg.category, why) || !readText(s, "title", seg.title, why) ||
        !readText(s, "detail", seg.detail, why)) {
      return std::nullopt;
    }
    const auto p = s.find("project");
    if (p != s.end() && !p->is_null()) {
      if (!p->is_string()) {
        why = "\"project\" is not a string";
        return std::nullopt;
      }
      seg.project = p->get<std::string>();
    }
    out.segments.push_back(std::move(seg));
  }
  return out;
}

// The segment of one reply entry over the frames no earlier entry has claimed, so that
// overlapping entries never count a frame twice; absent when every frame was claimed.
std::optional<SessionSegment> buildSegment(const LlmSeg& reply,
                                           const std::vector<SynthFrame>& frames, int64_t toMs,
                                           const std::vector<CatDesc>& cats,
                                           const std::vector<ProjDesc>& projects,
                                           std::vector<bool>& claimed) {
  // Callers must pass non-empty frames, which tryLLM checks before calling.
  const int64_t last = static_cast<int64_t>(frames.size()) - 1;
  const int64_t s = std::clamp<int64_t>(reply.start, 0, last);
  // The end is clamped to no less than the start, so a reversed range shrinks to one frame: with
  // 10 frames, start 5 and end 2 give 5 ... 5, and start 12 gives 9 ... 9.
  const int64_t e = std::clamp<int64_t>(reply.end, s, last);

  std::optional<std::string> project;
  // An empty project or the literal "null" counts as no project, so matching on the frames takes
  // over.
  if (reply.project && !reply.project->empty() && *reply.project != "null") {
    project = reply.project;
  }
  std::optional<int64_t> startMs;
  int64_t dwell = 0;
  int64_t idleDwell = 0;
  std::optional<std::string> repo;
  std::string signalsText;
  GrowingText matchText;
  for (int64_t k = s; k <= e; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (claimed[i]) continue;
    claimed[i] = true;
    const SynthFrame& f = frames[i];
    // The segment starts at its first unclaimed frame, so a range that overlaps an earlier entry
    // starts later than the reply asked.
    if (!startMs) startMs = f.ts;
    const int64_t d = frameDwell(frames, i, toMs);
    dwell += d;
    if (Estimate::classifySignals(f.signals) == FrameCategory::idle) {
      idleDwell += d;
    }
    if (!repo) repo = signalValue(f.signals, "repo");
    if (matchText.clusters() <= kMatchTextClusters) {
      signalsText += f.signals;
      signalsText += ' ';
      matchText.append(f.signals);
      matchText.append(" ");
      matchText.append(f.ocr);
      matchText.append(" ");
    }
  }
  if (!startMs) return std::nullopt;

  // Projects are chosen in this order: the reply's own, a match on the signals, a match on signals
  // plus OCR, and finally the first repo signal.
  if (!project) project = matchProject(signalsText, projects);
  if (!project) project = matchProject(matchText.text(), projects);
  if (!project) project = std::move(repo);

  SessionSegment seg;
  const auto idle = idleCategory(cats);
  // The segment becomes idle when idle frames hold more than half its dwell: dwell 10 with idle 6
  // gives 10 < 12. A zero-dwell segment never turns idle.
  if (idle && dwell >= 1 && dwell < 2 * idleDwell) {
    seg.category = idle->name;
    seg.billable = idle->billableDefault;
  } else {
    std::tie(seg.category, seg.billable) = normalizeCategory(reply.category, cats);
  }
  seg.startMs = *startMs;
  seg.ms = dwell;
  // endMs is the start plus the summed dwell, not the last frame's time, so gaps left by claimed
  // frames shorten it.
  seg.endMs = seg.startMs + dwell;
  seg.title = replaceEmDashes(reply.title);
  seg.detail = replaceEmDashes(reply.detail);
  seg.project = std::move(project);
  seg.needsReview = false;
  return seg;
}

}  // namespace

// Only adjacent segments merge. The first one keeps its start, title and detail, and the dwell is
// summed.
std::vector<SessionSegment> consolidate(const std::vector<SessionSegment>& segments) {
  std::vector<SessionSegment> out;
  for (const SessionSegment& s : segments) {
    if (!out.empty() && out.back().category == s.category && out.back().project == s.project) {
      SessionSegment& last = out.back();
      // A reply out of time order must not leave the merged segment ending before it began.
      last.endMs = std::max(last.endMs, s.endMs);
      last.ms += s.ms;
    } else {
      out.push_back(s);
    }
  }
  return out;
}

std::variant<SessionSummary, ProviderError> tryLLM(const SynthesisInput& input, ChatModel& provider,
                                                   const ModelAttempt& attempt) {
  const std::vector<SynthFrame>& frames = input.frames;
  const int64_t toMs = input.toMs;
  const std::string system = buildSystem(input);
  const std::string user = buildUserPrompt(frames, toMs);
  auto outcome =
      provider.chat(system, user, kMaxTokens, true,
                    attempt.useSchema ? std::optional(sessionSummarySchema()) : std::nullopt);
  if (auto* error = std::get_if<ProviderError>(&outcome)) return std::move(*error);
  const ChatReply& reply = std::get<ChatReply>(outcome);

  // "?" stands in when the provider gave no finish reason, so the error text always has a value
  // there.
  const std::string finish = reply.finishReason.value_or("?");
  const auto cut = extractJSON(reply.content);
  if (!cut) {
    const std::string what =
        reply.content.empty()
            ? std::string("empty reply")
            : fmt::format("{} chars, no closing brace", Unicode::graphemeCount(reply.content));
    return ProviderError::message(
        fmt::format("no json object in synthesis reply (finish={}; {})", finish, what));
  }
  std::string why;
  const auto out = decodeLlmOut(*cut, why);
  if (!out) return ProviderError::message(fmt::format("parse failed (finish={}): {}", finish, why));

  std::vector<SessionSegment> built;
  std::vector<bool> claimed(frames.size(), false);
  // With no frames nothing is built and the attempt fails below; summarizeSession returns before
  // this for empty input.
  if (!frames.empty()) {
    for (const LlmSeg& s : out->segments) {
      if (auto seg = buildSegment(s, frames, toMs, input.cats, input.projects, claimed)) {
        built.push_back(std::move(*seg));
      }
    }
  }
  std::vector<SessionSegment> segments = consolidate(built);
  if (segments.empty()) return ProviderError::message("synthesis returned no segments");

  SessionSummary summary;
  summary.fromMs = input.fromMs;
  summary.toMs = toMs;
  // The total is the sum of the segment dwells after the overlap claims, not toMs - fromMs.
  for (const SessionSegment& s : segments) summary.totalMs += s.ms;
  summary.narrative = replaceEmDashes(out->narrative);
  summary.categories = categoryTotals(segments);
  summary.segments = std::move(segments);
  summary.pending = input.pending;
  summary.degraded = false;
  summary.model = attempt.model;
  return summary;
}

SessionSummary summarizeSession(const SynthesisInput& input, ChatModel* provider) {
  if (input.frames.empty()) return SessionSummary::empty(input.fromMs, input.toMs, input.pending);
  if (provider == nullptr) return localRollup(input);
  auto first = tryLLM(input, *provider, {.model = provider->model(), .useSchema = true});
  if (auto* s = std::get_if<SessionSummary>(&first)) {
    return applyUserRuleOverrides(std::move(*s), input.frames, input.rules);
  }
  auto second = tryLLM(input, *provider, {.model = provider->model(), .useSchema = false});
  if (auto* s = std::get_if<SessionSummary>(&second)) {
    return applyUserRuleOverrides(std::move(*s), input.frames, input.rules);
  }
  // The strict attempt's failure is the one reported, however the plain one failed.
  const ProviderError& error = std::get<ProviderError>(first);
  // The local rollup is used when both attempts fail, and the failure details come from the schema
  // attempt.
  SessionSummary local = localRollup(input);
  local.degraded = true;
  local.model = "local";
  local.error = error.userMessage();
  local.errorCode = error.telemetryCode();
  return local;
}

}  // namespace tavro::Synthesizer
