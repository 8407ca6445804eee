#include <algorithm>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "domain/Estimate.h"
#include "synthesis/Synthesizer.h"
#include "synthesis/SynthesizerText.h"
#include "text/Unicode.h"

namespace tavro::Synthesizer {

namespace {

constexpr int64_t kJoinGapMs = 720000;
constexpr int64_t kShortRunMs = 120000;
constexpr int64_t kTinyRunMs = 45000;
constexpr std::size_t kRuleTextClusters = 3999;
constexpr std::size_t kProjectTextClusters = 1999;
constexpr int kTitleScalars = 64;
constexpr int kDetailScalars = 48;
constexpr std::size_t kDetailLabels = 3;

struct Run {
  std::size_t first;
  std::size_t last;
};

struct Resolution {
  // 0 billable or undecided work, 1 work a non-billable rule decided, 2 idle.
  int kind = 0;
  std::string category;
  bool billable = false;
  bool review = false;
};

// The key with the largest sum; the first key to reach a sum wins ties.
template <typename KeyOf>
std::string dominant(std::size_t first, std::size_t last, const std::vector<int64_t>& dwell,
                     KeyOf keyOf) {
  std::vector<std::pair<std::string, int64_t>> sums;
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = first; i <= last; ++i) {
    std::string key = keyOf(i);
    auto [it, inserted] = index.try_emplace(key, sums.size());
    if (inserted) sums.emplace_back(std::move(key), 0);
    sums[it->second].second += dwell[i];
  }
  std::size_t best = 0;
  for (std::size_t k = 1; k < sums.size(); ++k) {
    if (sums[k].second > sums[best].second) best = k;
  }
  return sums.empty() ? std::string() : sums[best].first;
}

// Everything one rollup works on, so the memos live exactly as long as one call.
class Rollup {
 public:
  Rollup(const std::vector<SynthFrame>& frames, int64_t toMs, const std::vector<CatDesc>& cats,
         const std::vector<ActivityRule>& rules, const std::vector<ProjDesc>& projects)
      : frames_(frames), cats_(cats), rules_(rules), projects_(projects) {
    const std::size_t n = frames.size();
    dwell_.reserve(n);
    keys_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      dwell_.push_back(frameDwell(frames, i, toMs));
      keys_.push_back(activityKey(frames[i]));
    }
  }

  std::vector<Run> finalRuns() {
    std::vector<Run> runs = initialRuns();
    for (;;) {
      while (mergePass(runs)) {
      }
      if (!shortRunPass(runs)) return runs;
    }
  }

  SessionSegment segment(const Run& run) {
    std::vector<std::pair<std::string, int64_t>> labels;
    GrowingText projectText;
    std::optional<std::string> repo;
    for (std::size_t i = run.first; i <= run.last; ++i) {
      const SynthFrame& f = frames_[i];
      std::string label = Unicode::trim(f.description);
      if (label.empty()) {
        if (auto window = signalValue(f.signals, "window")) {
          label = std::move(*window);
        } else if (auto app = signalValue(f.signals, "app")) {
          label = std::move(*app);
        } else {
          label = "Activity";
        }
      }
      auto it = std::find_if(labels.begin(), labels.end(),
                             [&](const auto& l) { return l.first == label; });
      if (it == labels.end()) {
        labels.emplace_back(std::move(label), dwell_[i]);
      } else {
        it->second += dwell_[i];
      }
      if (projectText.clusters() <= kProjectTextClusters) {
        projectText.append(f.signals);
        projectText.append(" ");
        projectText.append(f.ocr);
        projectText.append(" ");
      }
      if (!repo) repo = signalValue(f.signals, "repo");
    }
    std::stable_sort(labels.begin(), labels.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    SessionSegment s;
    s.title = trimLabel(labels.front().first, kTitleScalars);
    for (std::size_t k = 0; k < labels.size() && k < kDetailLabels; ++k) {
      if (k > 0) s.detail += "; ";
      s.detail += trimLabel(labels[k].first, kDetailScalars);
    }
    s.project = matchProject(projectText.text(), projects_);
    if (!s.project) s.project = std::move(repo);
    s.startMs = frames_[run.first].ts;
    s.ms = rangeDwell(dwell_, run.first, run.last);
    s.endMs = s.startMs + s.ms;
    const Resolution& r = resolve(run);
    s.category = r.category;
    s.billable = r.billable;
    s.needsReview = r.review;
    return s;
  }

  const std::vector<int64_t>& dwell() const { return dwell_; }

 private:
  std::vector<Run> initialRuns() const {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      if (!runs.empty() && near(frames_[i - 1].ts, frames_[i].ts, kJoinGapMs) &&
          keys_[i] == keys_[i - 1]) {
        runs.back().last = i;
      } else {
        runs.push_back({i, i});
      }
    }
    return runs;
  }

  bool mergePass(std::vector<Run>& runs) {
    bool merged = false;
    std::size_t a = 0;
    while (a + 1 < runs.size()) {
      Run& A = runs[a];
      const Run& B = runs[a + 1];
      if (near(frames_[A.last].ts, frames_[B.first].ts, kJoinGapMs) && domKeyOf(A) == domKeyOf(B) &&
          resolve(A).kind == resolve(B).kind) {
        A.last = B.last;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(a + 1));
        merged = true;
      } else {
        ++a;
      }
    }
    return merged;
  }

  // Absorbs the first short run that has somewhere to go; false when none has.
  bool shortRunPass(std::vector<Run>& runs) {
    for (std::size_t j = 0; j < runs.size(); ++j) {
      const Run R = runs[j];
      const int64_t d = rangeDwell(dwell_, R.first, R.last);
      if (d >= kShortRunMs) continue;
      const bool hasP =
          j > 0 && near(frames_[runs[j - 1].last].ts, frames_[R.first].ts, kJoinGapMs);
      const bool hasN = j + 1 < runs.size() &&
                        near(frames_[R.last].ts, frames_[runs[j + 1].first].ts, kJoinGapMs);
      auto larger = [&]() {
        const int64_t p = rangeDwell(dwell_, runs[j - 1].first, runs[j - 1].last);
        const int64_t nx = rangeDwell(dwell_, runs[j + 1].first, runs[j + 1].last);
        return p >= nx ? -1 : 1;
      };
      int join = 0;  // -1 previous, +1 next
      if (R.first == R.last && d < kTinyRunMs) {
        if (hasP && hasN) {
          join = larger();
        } else if (hasP) {
          join = -1;
        } else if (hasN) {
          join = 1;
        }
      } else {
        const int kind = resolve(R).kind;
        const bool pSame = hasP && resolve(runs[j - 1]).kind == kind;
        const bool nSame = hasN && resolve(runs[j + 1]).kind == kind;
        if (pSame && nSame) {
          join = larger();
        } else if (pSame && d < kTinyRunMs) {
          join = -1;
        } else if (nSame && d < kTinyRunMs) {
          join = 1;
        }
      }
      if (join == 0) continue;
      if (join < 0) {
        runs[j - 1].last = R.last;
      } else {
        runs[j + 1].first = R.first;
      }
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(j));
      return true;
    }
    return false;
  }

  uint64_t memoKey(const Run& r) const { return r.first * frames_.size() + r.last; }

  const std::string& domKeyOf(const Run& r) {
    auto it = domMemo_.find(memoKey(r));
    if (it != domMemo_.end()) return it->second;
    return domMemo_.emplace(memoKey(r), domKey(keys_, dwell_, r.first, r.last)).first->second;
  }

  const Resolution& resolve(const Run& r) {
    auto it = memo_.find(memoKey(r));
    if (it != memo_.end()) return it->second;
    return memo_.emplace(memoKey(r), computeResolution(r)).first->second;
  }

  Resolution computeResolution(const Run& r) const {
    const std::string category = dominant(r.first, r.last, dwell_, [&](std::size_t i) {
      return asciiLower(Unicode::trim(frames_[i].category));
    });
    Resolution out;
    if (category == "idle") {
      const auto idle = idleCategory(cats_);
      out.kind = 2;
      out.category = idle ? idle->name : std::string("idle");
      return out;
    }
    std::string signalsText;
    for (std::size_t i = r.first; i <= r.last; ++i) {
      signalsText += frames_[i].signals;
      signalsText += ' ';
    }
    auto rule = Estimate::matchRule(signalsText, rules_);
    if (!rule) {
      GrowingText ruleText;
      ruleText.append(signalsText);
      for (std::size_t i = r.first; i <= r.last; ++i) {
        if (ruleText.clusters() > kRuleTextClusters) break;
        ruleText.append(frames_[i].ocr);
        ruleText.append(" ");
        ruleText.append(frames_[i].content);
        ruleText.append(" ");
      }
      rule = Estimate::matchRule(ruleText.text(), rules_);
    }
    if (rule) {
      out.kind = rule->billable ? 0 : 1;
      out.category = rule->category;
      out.billable = rule->billable;
      return out;
    }
    out.category = normalizeCategory("work", cats_).first;
    out.review = true;
    return out;
  }

  const std::vector<SynthFrame>& frames_;
  const std::vector<CatDesc>& cats_;
  const std::vector<ActivityRule>& rules_;
  const std::vector<ProjDesc>& projects_;
  std::vector<int64_t> dwell_;
  std::vector<std::string> keys_;
  std::unordered_map<uint64_t, Resolution> memo_;
  std::unordered_map<uint64_t, std::string> domMemo_;
};

}  // namespace

std::string activityKey(const SynthFrame& frame) {
  if (auto repo = signalValue(frame.signals, "repo")) return "r:" + asciiLower(*repo);
  if (auto window = signalValue(frame.signals, "window")) return "w:" + asciiLower(*window);
  if (auto app = signalValue(frame.signals, "app")) return "a:" + asciiLower(*app);
  return "?";
}

std::string domKey(const std::vector<std::string>& keys, const std::vector<int64_t>& dwell,
                   std::size_t first, std::size_t last) {
  return dominant(first, last, dwell, [&](std::size_t i) { return keys[i]; });
}

int64_t rangeDwell(const std::vector<int64_t>& dwell, std::size_t first, std::size_t last) {
  int64_t sum = 0;
  for (std::size_t i = first; i <= last; ++i) sum += dwell[i];
  return sum;
}

std::string trimEnd(std::string_view text) {
  std::string out(text);
  // Drop whole trailing scalars while they are White_Space.
  for (;;) {
    if (out.empty()) return out;
    std::size_t start = out.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(out[start]) & 0xC0) == 0x80) --start;
    const std::string_view last = std::string_view(out).substr(start);
    if (!Unicode::isValidUtf8(last) || !Unicode::isWhiteSpace(Unicode::firstScalar(last))) {
      return out;
    }
    out.resize(start);
  }
}

std::string trimLabel(std::string_view text, int max) {
  std::string trimmed = Unicode::trim(text);
  const std::size_t limit = max < 1 ? 0 : static_cast<std::size_t>(max);
  if (Unicode::scalarCount(trimmed) <= limit) return trimmed;
  const std::size_t keep = limit == 0 ? 0 : limit - 1;
  return trimEnd(Unicode::scalarPrefix(trimmed, keep)) + "\xE2\x80\xA6";
}

std::string localNarrative(const std::vector<CategoryTotal>& totals, int64_t totalMs,
                           std::size_t frameCount) {
  std::string items;
  for (const CategoryTotal& t : totals) {
    if (!items.empty()) items += ", ";
    items += fmt::format("{} {}m", t.category, t.ms / 60000);
  }
  if (items.empty()) items = "no measurable activity";
  return fmt::format("Local summary of {} frames over ~{} min: {}.", frameCount, totalMs / 60000,
                     items);
}

SessionSummary localRollup(const std::vector<SynthFrame>& frames, int64_t fromMs, int64_t toMs,
                           int64_t pending, const std::vector<CatDesc>& cats,
                           const std::vector<ActivityRule>& rules,
                           const std::vector<ProjDesc>& projects) {
  Rollup rollup(frames, toMs, cats, rules, projects);
  SessionSummary s;
  for (const Run& run : rollup.finalRuns()) s.segments.push_back(rollup.segment(run));
  s.categories = categoryTotals(s.segments);
  s.totalMs = frames.empty() ? 0 : rangeDwell(rollup.dwell(), 0, frames.size() - 1);
  s.narrative = localNarrative(s.categories, s.totalMs, frames.size());
  s.fromMs = fromMs;
  s.toMs = toMs;
  s.pending = pending;
  s.degraded = false;
  s.model = "local";
  return s;
}

}  // namespace tavro::Synthesizer
