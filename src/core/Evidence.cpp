#include "core/Evidence.h"

#include <unordered_set>

#include "domain/Estimate.h"
#include "domain/Sanitizer.h"
#include "text/Unicode.h"

namespace tavro::Evidence {

namespace {

constexpr std::size_t kMatchTextCharacters = 4000;

}  // namespace

std::vector<Pick> pickFrames(const std::vector<SynthFrame>& frames) {
  std::vector<Pick> out;
  std::unordered_set<std::string> seen;
  for (const SynthFrame& f : frames) {
    if (out.size() >= kMaxFrames) break;
    std::string label = Estimate::signalStr(f.signals, "window")
                            .value_or(Estimate::signalStr(f.signals, "app").value_or(""));
    if (label.empty()) continue;
    if (!seen.insert(Unicode::lower(label)).second) continue;
    const std::string collapsed = Estimate::collapseWhiteSpace(f.ocr.empty() ? f.content : f.ocr);
    out.push_back(
        {f.ts, std::move(label),
         Unicode::graphemePrefix(Sanitizer::redactSecrets(collapsed), kExcerptCharacters)});
  }
  return out;
}

std::string decider(const SessionSegment& segment, const std::string& model,
                    const std::vector<SynthFrame>& frames, const std::vector<ActivityRule>& rules) {
  std::vector<ActivityRule> userRules;
  for (const ActivityRule& r : rules) {
    if (r.source == RuleSource::user) userRules.push_back(r);
  }
  if (!userRules.empty()) {
    std::string text;
    std::size_t characters = 0;
    for (const SynthFrame& f : frames) {
      if (characters >= kMatchTextCharacters) break;
      for (const std::string* piece : {&f.signals, &f.ocr, &f.content}) {
        text += *piece;
        text += ' ';
        characters += Unicode::graphemeCount(*piece) + 1;
      }
    }
    const auto rule = Estimate::matchRule(text, userRules);
    if (rule && rule->category == segment.category) return "you";
  }
  if (segment.needsReview) return "measured";
  if (model == "local" || model.empty()) return "measured";
  return "AI";
}

}  // namespace tavro::Evidence
