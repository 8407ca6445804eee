#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/Project.h"
#include "model/SessionSegment.h"
#include "synthesis/SegmentRep.h"

// The one model request of attribution: the segments hint matching left open, the user's
// projects, and the reading of the model's numbered reply.
namespace tavro::AttributionPrompt {

inline constexpr const char* kSystem =
    "Attribute each activity to the most likely project. Reply with one line per activity as "
    "`N: <projectId>` using ONLY the listed project ids, or `N: none` if unclear. No other text.";
inline constexpr int64_t kMaxTokens = 512;

// One open segment as the model sees it.
struct Activity {
  std::string label;
  std::optional<std::string> repo;
};

// What a segment is called in the prompt: the project the summary named, else the
// dominant window, else the dominant application. Not yet redacted.
Activity activityOf(const SessionSegment& segment, const SegmentRep& rep);

// Projects by id, name and description, then the activities numbered from 1 (labels
// redacted), then the day's intent (redacted) when it holds more than white space.
std::string userMessage(const std::vector<Project>& projects,
                        const std::vector<Activity>& activities,
                        const std::optional<std::string>& intent);

// Activity position (0-based) to project id, from "N: id" lines naming a listed project
// and an activity from 1 to `activityCount`; a later line for the same activity wins.
std::map<std::size_t, int64_t> readReply(std::string_view content, std::size_t activityCount,
                                         const std::unordered_set<int64_t>& validIds);

}  // namespace tavro::AttributionPrompt
