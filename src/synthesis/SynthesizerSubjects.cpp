/*
 * Finds the subjects a span's frames point at that no rule covers yet, reapplies the user's own
 * rules over a finished summary, and picks one representative frame per segment. A frame's subject
 * is its repo signal when it has one; otherwise it is a primary token taken from app, window, OCR
 * and content, with coding apps dropped and browser frames counted as domains. All three functions
 * weigh frames by frameDwell up to the span end `toMs`. A segment's frames are found by timestamp
 * rather than by index, so the segment bounds alone decide which frames belong to it.
 */
#include "synthesis/SynthesizerSubjects.h"

#include <algorithm>
#include <array>
#include <map>

#include "domain/Estimate.h"
#include "domain/Git.h"
#include "synthesis/SynthesizerHelpers.h"
#include "synthesis/SynthesizerText.h"
#include "text/Ascii.h"
#include "text/Unicode.h"

namespace tavro::Synthesizer {

namespace {

// The cap is checked before each frame is added, so the text can run past it by one frame's
// signals, OCR and content.
constexpr std::size_t kOverrideTextClusters = 4000;

// These words mark an app as a browser, and a subject equal to one of them is rejected outright: a
// token "chrome" is never reported.
constexpr std::array<std::string_view, 9> kBrowserWords = {
    "brave", "chrome", "safari", "firefox", "arc", "edge", "opera", "vivaldi", "browser"};

// This is a plain substring test on text the callers have already lowercased, so a word matches
// anywhere inside the app name, not only as a whole word.
bool containsAny(std::string_view text, const auto& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

// Leading spaces are skipped, and text with no later space comes back whole: "  google chrome"
// gives "google".
std::string firstWord(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && text[b] == ' ') ++b;
  const auto e = text.find(' ', b);
  return std::string(text.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
}

// Frames of [from, to) by their times, in list order.
std::vector<std::size_t> framesIn(const std::vector<SynthFrame>& frames, int64_t from, int64_t to) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (from <= frames[i].ts && frames[i].ts < to) out.push_back(i);
  }
  return out;
}

}  // namespace

std::vector<Subject> detectSubjects(const std::vector<SynthFrame>& frames, int64_t toMs,
                                    const std::vector<ActivityRule>& rules, int64_t minMs) {
  struct Entry {
    std::string kind;
    int64_t totalMs = 0;
    std::string sample;
  };
  // Keyed by subject, so the first frame seen for a subject fixes its kind.
  std::map<std::string, Entry> entries;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const SynthFrame& f = frames[i];
    // The category is trimmed and lowercased before the comparison, so " Idle " is skipped too.
    if (Ascii::lower(Unicode::trim(f.category)) == "idle") continue;
    const std::string app = signalValue(f.signals, "app").value_or("");
    const std::string window = signalValue(f.signals, "window").value_or("");
    const std::string repo = signalValue(f.signals, "repo").value_or("");
    std::string subject;
    std::string kind;
    // A repo signal wins over app and window, and lowercasing it makes case variants of one repo
    // merge.
    if (!repo.empty()) {
      subject = Unicode::lower(repo);
      kind = "repo";
    } else {
      const std::string appLower = Unicode::lower(app);
      // Coding apps with no repo signal are dropped instead of being counted under the app's name.
      if (containsAny(appLower, Git::codingApps())) continue;
      std::string token = Estimate::primaryToken(app, window, f.ocr, f.content);
      if (containsAny(appLower, kBrowserWords)) {
        // A browser token that is only the browser's own first name word names no site, so the
        // frame is skipped.
        if (token == firstWord(appLower)) continue;
        kind = "domain";
      } else {
        kind = "app";
      }
      subject = std::move(token);
    }
    if (subject.empty() ||
        std::find(kBrowserWords.begin(), kBrowserWords.end(), subject) != kBrowserWords.end()) {
      continue;
    }
    auto [it, inserted] = entries.try_emplace(subject);
    Entry& e = it->second;
    if (inserted) {
      e.kind = kind;
      e.sample = window;
    } else if (e.sample.empty()) {
      e.sample = window;
    }
    e.totalMs += frameDwell(frames, i, toMs);
  }
  std::vector<Subject> out;
  for (auto& [subject, e] : entries) {
    // `minMs` applies to the summed dwell, so many short frames can add up to a subject; subjects
    // that a rule already matches are left out.
    if (e.totalMs < minMs || Estimate::matchRule(subject, rules)) continue;
    out.push_back({subject, e.kind, e.totalMs, e.sample.empty() ? subject : e.sample});
  }
  // Entries come out of the map by subject, so equal totals stay in subject order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Subject& a, const Subject& b) { return a.totalMs > b.totalMs; });
  return out;
}

SessionSummary applyUserRuleOverrides(SessionSummary summary, const std::vector<SynthFrame>& frames,
                                      const std::vector<ActivityRule>& rules) {
  std::vector<ActivityRule> userRules;
  for (const ActivityRule& r : rules) {
    // Only rules the user taught override the model. With none, the summary comes back untouched
    // and no totals are recomputed.
    if (r.source == RuleSource::user) userRules.push_back(r);
  }
  if (userRules.empty()) return summary;
  auto& segments = summary.segments;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    SessionSegment& seg = segments[k];
    // A segment's frames run to the next segment's start, or to the span end for the last segment,
    // rather than to its own endMs, which is only its start plus its dwell.
    int64_t bound = k + 1 < segments.size() ? segments[k + 1].startMs : summary.toMs;
    // A reply out of time order would leave the segment no frames at all.
    if (k + 1 < segments.size() && bound <= seg.startMs) bound = seg.endMs;
    std::string signalsText;
    GrowingText fullText;
    for (std::size_t i : framesIn(frames, seg.startMs, bound)) {
      const SynthFrame& f = frames[i];
      signalsText += f.signals;
      signalsText += ' ';
      if (fullText.clusters() <= kOverrideTextClusters) {
        fullText.append(f.signals);
        fullText.append(" ");
        fullText.append(f.ocr);
        fullText.append(" ");
        fullText.append(f.content);
        fullText.append(" ");
      }
    }
    // The signals alone are tried first, so a rule that hits them wins before one that would only
    // hit OCR or content text.
    auto rule = Estimate::matchRule(signalsText, userRules);
    if (!rule) rule = Estimate::matchRule(fullText.text(), userRules);
    if (!rule) continue;
    seg.category = rule->category;
    seg.billable = rule->billable;
    // Only matched segments change; the others keep the model's category, billable flag and review
    // flag.
    seg.needsReview = false;
  }
  // Totals are rebuilt because overridden segments may have moved dwell between categories.
  summary.categories = categoryTotals(segments);
  return summary;
}

std::vector<SegmentRep> segmentReps(const SessionSummary& summary,
                                    const std::vector<SynthFrame>& frames, int64_t toMs) {
  std::vector<SegmentRep> reps;
  const auto& segments = summary.segments;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const SessionSegment& seg = segments[k];
    std::vector<std::size_t> candidates = framesIn(frames, seg.startMs, seg.endMs);
    if (candidates.empty()) {
      // A segment whose capped dwell ends before its first frame still has the frames up to
      // the next segment.
      const int64_t next = k + 1 < segments.size() ? segments[k + 1].startMs : toMs;
      candidates = framesIn(frames, seg.startMs, next);
    }
    std::optional<std::size_t> best;
    // Starting at -1 lets a zero-dwell frame still be chosen; the strict > keeps the earliest
    // frame on ties.
    int64_t bestDwell = -1;
    for (std::size_t i : candidates) {
      const int64_t d = frameDwell(frames, i, toMs);
      if (d > bestDwell) {
        best = i;
        bestDwell = d;
      }
    }
    SegmentRep rep;
    // With no frame at all the rep stays default, which keeps the reps aligned with the segments
    // by index.
    if (best) {
      const std::string& signals = frames[*best].signals;
      rep.app = signalValue(signals, "app").value_or("");
      rep.window = signalValue(signals, "window");
      rep.repo = signalValue(signals, "repo");
    }
    reps.push_back(std::move(rep));
  }
  return reps;
}

}  // namespace tavro::Synthesizer
