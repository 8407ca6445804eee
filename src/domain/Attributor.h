#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/Attribution.h"
#include "model/Project.h"

// Deterministic project matching of a segment by the projects' hints, and the readers of
// the model's attribution reply.
namespace tavro::Attributor {

// The project whose hints match the segment's application, title and repository best:
// repository 0.97, application 0.95, keyword or domain 0.85; the first project wins a tie.
std::optional<Attribution> tier0Match(std::string_view app, const std::optional<std::string>& title,
                                      const std::optional<std::string>& repo,
                                      const std::vector<Project>& projects);

// True when the hint (a folder name or path) names the repository (given lower-cased).
bool repoHintMatches(std::string_view hint, std::string_view repoLower);

// "3: 12" -> activity 3, project 12, when 12 is a valid project id.
std::optional<std::pair<int64_t, int64_t>> parseBatchLine(std::string_view line,
                                                          const std::unordered_set<int64_t>& valid);

// The first run of ASCII digits; absent when there is none or it overflows.
std::optional<int64_t> firstUInt(std::string_view text);

}  // namespace tavro::Attributor
