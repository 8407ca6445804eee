#include "core/AttributionPrompt.h"

#include "domain/Attributor.h"
#include "domain/Sanitizer.h"
#include "text/Unicode.h"

namespace tavro::AttributionPrompt {

Activity activityOf(const SessionSegment& segment, const SegmentRep& rep) {
  std::string label = segment.project ? *segment.project : rep.window ? *rep.window : rep.app;
  return {std::move(label), rep.repo};
}

std::string userMessage(const std::vector<Project>& projects,
                        const std::vector<Activity>& activities,
                        const std::optional<std::string>& intent) {
  std::string out = "Projects:\n";
  bool first = true;
  for (const Project& p : projects) {
    if (!first) out += '\n';
    first = false;
    out += std::to_string(p.id.value_or(0));
    out += ": ";
    out += p.name;
    out += " - ";
    out += p.description.value_or("");
  }
  out += "\n\nActivities:\n";
  for (std::size_t k = 0; k < activities.size(); ++k) {
    if (k > 0) out += '\n';
    out += std::to_string(k + 1);
    out += ": ";
    out += Sanitizer::redactSecrets(activities[k].label);
    if (activities[k].repo) {
      out += " [repo:";
      out += *activities[k].repo;
      out += ']';
    }
  }
  if (intent && !Unicode::trim(*intent).empty()) {
    out += "\n\nToday's intent: ";
    out += Sanitizer::redactSecrets(*intent);
  }
  return out;
}

std::map<std::size_t, int64_t> readReply(std::string_view content, std::size_t activityCount,
                                         const std::unordered_set<int64_t>& validIds) {
  std::map<std::size_t, int64_t> chosen;
  std::size_t begin = 0;
  while (begin <= content.size()) {
    std::size_t end = content.find('\n', begin);
    if (end == std::string_view::npos) end = content.size();
    const std::string_view line = content.substr(begin, end - begin);
    begin = end + 1;
    if (line.empty()) continue;
    const auto parsed = Attributor::parseBatchLine(line, validIds);
    if (!parsed) continue;
    const auto [n, id] = *parsed;
    if (n < 1 || static_cast<uint64_t>(n) > activityCount) continue;
    chosen[static_cast<std::size_t>(n - 1)] = id;
  }
  return chosen;
}

}  // namespace tavro::AttributionPrompt
