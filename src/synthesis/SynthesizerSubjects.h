#pragma once

#include <cstdint>
#include <vector>

#include "model/ActivityRule.h"
#include "model/SessionSummary.h"
#include "model/SynthFrame.h"
#include "synthesis/SegmentRep.h"
#include "synthesis/Subject.h"

// What a span's frames say beside its summary: subjects no rule covers yet, the user's
// rules applied over a model's categories, and the frame that stands for each segment.
namespace tavro::Synthesizer {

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

}  // namespace tavro::Synthesizer
