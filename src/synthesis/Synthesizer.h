#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/ActivityRule.h"
#include "model/CatDesc.h"
#include "model/CategoryTotal.h"
#include "model/ProjDesc.h"
#include "model/Recap.h"
#include "model/SessionSegment.h"
#include "model/SessionSummary.h"
#include "model/SynthFrame.h"
#include "synthesis/ChatModel.h"
#include "synthesis/ProviderError.h"
#include "synthesis/SegmentRep.h"
#include "synthesis/Subject.h"

// Turning a span's estimated frames into a summary: the local rollup, the prompts and
// reading of the model's reply, subjects, rule overrides and segment representatives.
namespace tavro::Synthesizer {

// ---- shared helpers

// The first balanced JSON object in the text (only the first "{" is tried); braces in
// JSON strings do not count. Invalid UTF-8 in the result is replaced by U+FFFD.
std::optional<std::string> extractJSON(std::string_view text);

// A category name mapped onto the user's categories: (name as configured, billable).
std::pair<std::string, bool> normalizeCategory(std::string_view name,
                                               const std::vector<CatDesc>& cats);

// Lowers "A" to "Z" only; accented and non-Latin capitals stay.
std::string asciiLower(std::string_view text);

std::optional<CatDesc> idleCategory(const std::vector<CatDesc>& cats);

// The project whose longest hint term (3 characters or more) occurs as a whole word in
// the text; among equally long terms the earliest.
std::optional<std::string> matchProject(std::string_view text,
                                        const std::vector<ProjDesc>& projects);

// One field of a signals text, read as the estimate rules read it; an empty value is none.
std::optional<std::string> signalValue(std::string_view signals, std::string_view key);

// Milliseconds per category, largest first, equal totals by name.
std::vector<CategoryTotal> categoryTotals(const std::vector<SessionSegment>& segments);

// How long frame i lasts: up to the next frame (the span's end for the last one),
// clamped to 0 ... 5 minutes.
int64_t frameDwell(const std::vector<SynthFrame>& frames, std::size_t i, int64_t toMs);

// ---- local rollup

// The summary of a span made on the device, without a language model.
SessionSummary localRollup(const std::vector<SynthFrame>& frames, int64_t fromMs, int64_t toMs,
                           int64_t pending, const std::vector<CatDesc>& cats,
                           const std::vector<ActivityRule>& rules,
                           const std::vector<ProjDesc>& projects);

// "r:repo", "w:window", "a:app" or "?": what the frame shows the user working on.
std::string activityKey(const SynthFrame& frame);

// The activity key with the most dwell over frames first ... last; ties go to the key
// seen first in the range.
std::string domKey(const std::vector<std::string>& keys, const std::vector<int64_t>& dwell,
                   std::size_t first, std::size_t last);

int64_t rangeDwell(const std::vector<int64_t>& dwell, std::size_t first, std::size_t last);

// Trimmed; longer than `max` scalars: its first max - 1 scalars and "…".
std::string trimLabel(std::string_view text, int max);

std::string trimEnd(std::string_view text);

std::string localNarrative(const std::vector<CategoryTotal>& totals, int64_t totalMs,
                           std::size_t frameCount);

// ---- subjects, rule overrides, representatives

// Subjects with at least `minMs` in the span that no activity rule covers, largest first
// (equal totals by subject).
std::vector<Subject> detectSubjects(const std::vector<SynthFrame>& frames, int64_t toMs,
                                    const std::vector<ActivityRule>& rules, int64_t minMs);

// Segments whose frames match a rule the user taught take its category and billable flag.
SessionSummary applyUserRuleOverrides(SessionSummary summary, const std::vector<SynthFrame>& frames,
                                      const std::vector<ActivityRule>& rules);

// One representative per segment: the frame with the most dwell in the segment.
std::vector<SegmentRep> segmentReps(const SessionSummary& summary,
                                    const std::vector<SynthFrame>& frames, int64_t toMs);

// ---- prompts

std::string buildSystem(const std::vector<CatDesc>& cats,
                        const std::vector<SessionSegment>& previous,
                        const std::vector<ProjDesc>& projects,
                        const std::optional<std::string>& profile,
                        const std::vector<ActivityRule>& rules);

// One line per frame: "INDEX | DWELLs | signals | screen text".
std::string buildUserPrompt(const std::vector<SynthFrame>& frames, int64_t toMs);

// The strict JSON schema of a summary reply; built once, shared by every caller.
const nlohmann::ordered_json& sessionSummarySchema();

// The system prompt of a recap.
extern const char* const kRecapPrompt;

// ---- model summary and recap

// The span's summary from the model: a strict-schema attempt, then a plain JSON attempt,
// then the local rollup marked degraded with the first attempt's failure. Without frames
// the empty summary; without a model the local rollup. Never fails.
SessionSummary summarizeSession(const std::vector<SynthFrame>& frames, int64_t fromMs, int64_t toMs,
                                const std::vector<CatDesc>& cats,
                                const std::vector<ProjDesc>& projects,
                                const std::vector<SessionSegment>& previous,
                                const ChatModel* provider, int64_t pending,
                                const std::vector<ActivityRule>& rules,
                                const std::optional<std::string>& profile);

// One model attempt; `model` is the identifier recorded in the summary.
std::variant<SessionSummary, ProviderError> tryLLM(
    const std::vector<SynthFrame>& frames, int64_t fromMs, int64_t toMs, int64_t pending,
    const std::string& model, const std::vector<CatDesc>& cats,
    const std::vector<SessionSegment>& previous, const std::vector<ProjDesc>& projects,
    const ChatModel& provider, bool useSchema, const std::optional<std::string>& profile,
    const std::vector<ActivityRule>& rules);

// Merges each segment into the one before it when category and project are equal.
std::vector<SessionSegment> consolidate(const std::vector<SessionSegment>& segments);

// What got done in the span and the next step, from the model; empty on any failure.
Recap recap(const std::vector<SynthFrame>& frames, int64_t toMs, const ChatModel* provider);

}  // namespace tavro::Synthesizer
