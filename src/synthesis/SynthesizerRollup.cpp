#include "synthesis/SynthesizerRollup.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "synthesis/RunRuleIndex.h"
#include "synthesis/SynthesizerHelpers.h"
#include "synthesis/SynthesizerText.h"
#include "text/Ascii.h"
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

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Texts replaced by small numbers, so that sums per key need no hashing of strings.
class Interner {
 public:
  uint32_t id(const std::string& text) {
    auto [it, inserted] = ids_.try_emplace(text, static_cast<uint32_t>(names_.size()));
    if (inserted) names_.push_back(text);
    return it->second;
  }
  const std::string& name(uint32_t id) const { return names_[id]; }
  std::size_t size() const { return names_.size(); }

 private:
  std::unordered_map<std::string, uint32_t> ids_;
  std::vector<std::string> names_;
};

// Everything one rollup works on, so the memos live exactly as long as one call.
//
// The runs form a linked list. Both passes only ever change runs next to the last change,
// so each pass starts just before the earliest run changed since it last ran and skips
// pairs of runs it has already found apart; the outcome is that of walking every run from
// the front each time, at a cost that stays near linear when thousands of one-frame runs
// are absorbed one by one.
class Rollup {
 public:
  Rollup(const std::vector<SynthFrame>& frames, int64_t toMs, const std::vector<CatDesc>& cats,
         const std::vector<ActivityRule>& rules, const std::vector<ProjDesc>& projects)
      : frames_(frames),
        cats_(cats),
        projects_(projects),
        n_(frames.size()),
        rules_(frames, rules) {
    dwell_.reserve(n_);
    keyIds_.reserve(n_);
    catIds_.reserve(n_);
    prefix_.assign(n_ + 1, 0);
    // Frames repeat their signals and categories, so each distinct text is keyed once.
    std::unordered_map<std::string_view, uint32_t> keyOfSignals;
    std::unordered_map<std::string_view, uint32_t> keyOfCategory;
    for (std::size_t i = 0; i < n_; ++i) {
      dwell_.push_back(frameDwell(frames, i, toMs));
      prefix_[i + 1] = prefix_[i] + dwell_[i];
      auto key = keyOfSignals.find(frames[i].signals);
      if (key == keyOfSignals.end()) {
        key = keyOfSignals.emplace(frames[i].signals, keys_.id(activityKey(frames[i]))).first;
      }
      keyIds_.push_back(key->second);
      auto cat = keyOfCategory.find(frames[i].category);
      if (cat == keyOfCategory.end()) {
        cat = keyOfCategory
                  .emplace(frames[i].category,
                           categories_.id(Ascii::lower(Unicode::trim(frames[i].category))))
                  .first;
      }
      catIds_.push_back(cat->second);
    }
    const auto idle = idleCategory(cats_);
    idleName_ = idle ? idle->name : std::string("idle");
    workName_ = normalizeCategory("work", cats_).first;
    sums_.assign(std::max(keys_.size(), categories_.size()), 0);
    seen_.assign(sums_.size(), 0);
    pos_.assign(sums_.size(), kNoPos);
  }

  std::vector<Run> finalRuns() {
    buildInitialRuns();
    if (head_ == kNone) return {};
    std::size_t scanFrom = head_;
    for (;;) {
      while (mergePass()) {
      }
      if (scanFrom == kNone) {
        // Every run changed since the last short-run pass starts at or after this frame.
        scanFrom = nodeOfFirst_[minChanged_];
        if (nodes_[scanFrom].prev != kNone) scanFrom = nodes_[scanFrom].prev;
      }
      if (!shortRunPass(scanFrom)) break;
      scanFrom = kNone;
    }
    std::vector<Run> runs;
    for (std::size_t id = head_; id != kNone; id = nodes_[id].next) {
      runs.push_back({nodes_[id].first, nodes_[id].last});
    }
    return runs;
  }

  SessionSegment segment(const Run& run) {
    std::vector<std::pair<std::string, int64_t>> labels;
    BoundedText projectText(kProjectTextClusters);
    std::optional<std::string> repo;
    for (std::size_t i = run.first; i <= run.last; ++i) {
      const SynthFrame& f = frames_[i];
      const std::string& described = trimmedDescription(f.description);
      std::string fallback;
      if (described.empty()) {
        if (auto window = signalValue(f.signals, "window")) {
          fallback = std::move(*window);
        } else if (auto app = signalValue(f.signals, "app")) {
          fallback = std::move(*app);
        } else {
          fallback = "Activity";
        }
      }
      const std::string& label = described.empty() ? fallback : described;
      auto it = std::find_if(labels.begin(), labels.end(),
                             [&](const auto& l) { return l.first == label; });
      if (it == labels.end()) {
        labels.emplace_back(label, dwell_[i]);
      } else {
        it->second += dwell_[i];
      }
      if (projectText.open()) projectText.append(f.signals, " ", f.ocr, " ");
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
    s.ms = dwellOf(run.first, run.last);
    s.endMs = s.startMs + s.ms;
    const Resolution& r = resolve(run.first, run.last);
    s.category = r.category;
    s.billable = r.billable;
    s.needsReview = r.review;
    return s;
  }

  int64_t totalDwell() const { return prefix_[n_]; }

 private:
  using Tally = std::vector<std::pair<uint32_t, int64_t>>;

  struct Node {
    std::size_t first;
    std::size_t last;
    std::size_t prev;
    std::size_t next;
    // Changed since the merge pass last looked at both of its pairs.
    bool dirty;
    // Dwell per activity key and per category key over the run, in order of first
    // appearance, kept up to date as runs join so the dominant keys need no rescan.
    Tally keys;
    Tally cats;
  };

  int64_t dwellOf(std::size_t first, std::size_t last) const {
    return prefix_[last + 1] - prefix_[first];
  }

  // Frames repeat their descriptions, so each distinct one is trimmed once.
  const std::string& trimmedDescription(const std::string& description) {
    auto it = trimmed_.find(description);
    if (it == trimmed_.end()) it = trimmed_.emplace(description, Unicode::trim(description)).first;
    return it->second;
  }
  int64_t dwellOf(const Node& r) const { return dwellOf(r.first, r.last); }

  void buildInitialRuns() {
    nodeOfFirst_.assign(n_, kNone);
    for (std::size_t i = 0; i < n_; ++i) {
      if (!nodes_.empty() && near(frames_[i - 1].ts, frames_[i].ts, kJoinGapMs) &&
          keyIds_[i] == keyIds_[i - 1]) {
        nodes_.back().last = i;
        continue;
      }
      const std::size_t id = nodes_.size();
      nodes_.push_back({i, i, id == 0 ? kNone : id - 1, kNone, true, {}, {}});
      if (id > 0) nodes_[id - 1].next = id;
      nodeOfFirst_[i] = id;
      dirty_.push_back(id);
    }
    head_ = nodes_.empty() ? kNone : 0;
    for (Node& r : nodes_) {
      // Frames of an initial run share their activity key.
      r.keys.emplace_back(keyIds_[r.first], dwellOf(r.first, r.last));
      for (std::size_t i = r.first; i <= r.last; ++i) {
        const uint32_t c = catIds_[i];
        if (pos_[c] == kNoPos) {
          pos_[c] = static_cast<uint32_t>(r.cats.size());
          r.cats.emplace_back(c, 0);
        }
        r.cats[pos_[c]].second += dwell_[i];
      }
      for (const auto& e : r.cats) pos_[e.first] = kNoPos;
    }
  }

  static constexpr uint32_t kNoPos = static_cast<uint32_t>(-1);

  // Adds the tally of the run to the right to that of the run to its left: keys new to the
  // left come after its own, as they first appear later in the joined range.
  void addRight(Tally& left, const Tally& right) {
    for (std::size_t k = 0; k < left.size(); ++k) pos_[left[k].first] = static_cast<uint32_t>(k);
    for (const auto& e : right) {
      if (pos_[e.first] == kNoPos) {
        pos_[e.first] = static_cast<uint32_t>(left.size());
        left.push_back(e);
      } else {
        left[pos_[e.first]].second += e.second;
      }
    }
    for (const auto& e : left) pos_[e.first] = kNoPos;
  }

  // Node `left` takes over the frames of node `right`, which follows it.
  void joinRight(std::size_t left, std::size_t right) {
    addRight(nodes_[left].keys, nodes_[right].keys);
    addRight(nodes_[left].cats, nodes_[right].cats);
    Tally().swap(nodes_[right].keys);
    Tally().swap(nodes_[right].cats);
  }

  // Node `right` takes over the frames of node `left`, which precedes it.
  void joinLeft(std::size_t left, std::size_t right) {
    addRight(nodes_[left].keys, nodes_[right].keys);
    addRight(nodes_[left].cats, nodes_[right].cats);
    nodes_[right].keys = std::move(nodes_[left].keys);
    nodes_[right].cats = std::move(nodes_[left].cats);
    Tally().swap(nodes_[left].keys);
    Tally().swap(nodes_[left].cats);
  }

  // The key with the largest dwell; the first to appear wins ties.
  static uint32_t dominantOf(const Tally& tally) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < tally.size(); ++k) {
      if (tally[k].second > tally[best].second) best = k;
    }
    return tally[best].first;
  }

  // The live run over exactly first ... last, or kNone.
  std::size_t liveRun(std::size_t first, std::size_t last) const {
    const std::size_t id = nodeOfFirst_.empty() ? kNone : nodeOfFirst_[first];
    return id != kNone && nodes_[id].last == last ? id : kNone;
  }

  void unlink(std::size_t id) {
    const Node& r = nodes_[id];
    if (r.prev != kNone) nodes_[r.prev].next = r.next;
    if (r.next != kNone) nodes_[r.next].prev = r.prev;
    if (head_ == id) head_ = r.next;
    nodeOfFirst_[r.first] = kNone;
  }

  void changed(std::size_t id) {
    Node& r = nodes_[id];
    if (!r.dirty) {
      r.dirty = true;
      nextDirty_.push_back(id);
    }
    minChanged_ = std::min(minChanged_, r.first);
  }

  bool mergeable(const Node& a, const Node& b) {
    return near(frames_[a.last].ts, frames_[b.first].ts, kJoinGapMs) &&
           domKeyOf(a.first, a.last) == domKeyOf(b.first, b.last) &&
           resolve(a.first, a.last).kind == resolve(b.first, b.last).kind;
  }

  // One walk over the pairs from the front: pairs of two runs that have not changed since
  // they were last found apart are still apart and are passed over.
  bool mergePass() {
    std::size_t leftmost = kNone;
    std::size_t maxFirst = 0;
    for (std::size_t id : dirty_) {
      if (nodeOfFirst_[nodes_[id].first] != id) continue;  // merged away meanwhile
      if (leftmost == kNone || nodes_[id].first < nodes_[leftmost].first) leftmost = id;
      maxFirst = std::max(maxFirst, nodes_[id].first);
    }
    if (leftmost == kNone) {
      dirty_.clear();
      return false;
    }
    // Runs merged in this walk are dirty for the next one; the old marks are spent.
    std::vector<std::size_t> current;
    current.swap(dirty_);
    for (std::size_t id : current) nodes_[id].dirty = false;
    nextDirty_.clear();
    bool merged = false;
    std::size_t a = nodes_[leftmost].prev != kNone ? nodes_[leftmost].prev : leftmost;
    while (a != kNone && nodes_[a].next != kNone) {
      if (nodes_[a].first > maxFirst && !nodes_[a].dirty) break;
      const std::size_t b = nodes_[a].next;
      if (mergeable(nodes_[a], nodes_[b])) {
        unlink(b);
        nodes_[a].last = nodes_[b].last;
        joinRight(a, b);
        changed(a);
        merged = true;
      } else {
        a = b;
      }
    }
    dirty_.swap(nextDirty_);
    return merged;
  }

  // Absorbs the first short run from `from` on that has somewhere to go; false when none
  // has. Runs before `from` were found to stay and nothing next to them has changed.
  bool shortRunPass(std::size_t from) {
    for (std::size_t id = from; id != kNone; id = nodes_[id].next) {
      struct {
        std::size_t first, last, prev, next;
      } const R = {nodes_[id].first, nodes_[id].last, nodes_[id].prev, nodes_[id].next};
      const int64_t d = dwellOf(R.first, R.last);
      if (d >= kShortRunMs) continue;
      const bool hasP =
          R.prev != kNone && near(frames_[nodes_[R.prev].last].ts, frames_[R.first].ts, kJoinGapMs);
      const bool hasN =
          R.next != kNone && near(frames_[R.last].ts, frames_[nodes_[R.next].first].ts, kJoinGapMs);
      auto larger = [&]() { return dwellOf(nodes_[R.prev]) >= dwellOf(nodes_[R.next]) ? -1 : 1; };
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
        const int kind = resolve(R.first, R.last).kind;
        const bool pSame = hasP && resolve(nodes_[R.prev].first, nodes_[R.prev].last).kind == kind;
        const bool nSame = hasN && resolve(nodes_[R.next].first, nodes_[R.next].last).kind == kind;
        if (pSame && nSame) {
          join = larger();
        } else if (pSame && d < kTinyRunMs) {
          join = -1;
        } else if (nSame && d < kTinyRunMs) {
          join = 1;
        }
      }
      if (join == 0) continue;
      minChanged_ = kNone;
      unlink(id);
      if (join < 0) {
        nodes_[R.prev].last = R.last;
        joinRight(R.prev, id);
        changed(R.prev);
      } else {
        Node& N = nodes_[R.next];
        nodeOfFirst_[N.first] = kNone;
        N.first = R.first;
        nodeOfFirst_[N.first] = R.next;
        joinLeft(id, R.next);
        changed(R.next);
      }
      dirty_.insert(dirty_.end(), nextDirty_.begin(), nextDirty_.end());
      nextDirty_.clear();
      return true;
    }
    return false;
  }

  uint64_t memoKey(std::size_t first, std::size_t last) const { return first * n_ + last; }

  // The id with the largest dwell over the range; the first to appear wins ties.
  uint32_t dominant(std::size_t first, std::size_t last, const std::vector<uint32_t>& ids) {
    touched_.clear();
    for (std::size_t i = first; i <= last; ++i) {
      const uint32_t k = ids[i];
      if (!seen_[k]) {
        seen_[k] = 1;
        touched_.push_back(k);
      }
      sums_[k] += dwell_[i];
    }
    uint32_t best = touched_.front();
    for (uint32_t k : touched_) {
      if (sums_[k] > sums_[best]) best = k;
    }
    for (uint32_t k : touched_) {
      sums_[k] = 0;
      seen_[k] = 0;
    }
    return best;
  }

  uint32_t domKeyOf(std::size_t first, std::size_t last) {
    if (const std::size_t id = liveRun(first, last); id != kNone)
      return dominantOf(nodes_[id].keys);
    const uint64_t key = memoKey(first, last);
    auto it = domMemo_.find(key);
    if (it != domMemo_.end()) return it->second;
    return domMemo_.emplace(key, dominant(first, last, keyIds_)).first->second;
  }

  const Resolution& resolve(std::size_t first, std::size_t last) {
    const uint64_t key = memoKey(first, last);
    auto it = memo_.find(key);
    if (it != memo_.end()) return it->second;
    return memo_.emplace(key, computeResolution(first, last)).first->second;
  }

  Resolution computeResolution(std::size_t first, std::size_t last) {
    const std::size_t id = liveRun(first, last);
    const std::string& category = categories_.name(id != kNone ? dominantOf(nodes_[id].cats)
                                                               : dominant(first, last, catIds_));
    Resolution out;
    if (category == "idle") {
      out.kind = 2;
      out.category = idleName_;
      return out;
    }
    if (const ActivityRule* rule = rules_.find(first, last, kRuleTextClusters)) {
      out.kind = rule->billable ? 0 : 1;
      out.category = rule->category;
      out.billable = rule->billable;
      return out;
    }
    out.category = workName_;
    out.review = true;
    return out;
  }

  const std::vector<SynthFrame>& frames_;
  const std::vector<CatDesc>& cats_;
  const std::vector<ProjDesc>& projects_;
  const std::size_t n_;
  RunRuleIndex rules_;
  std::vector<int64_t> dwell_;
  std::vector<int64_t> prefix_;
  Interner keys_;
  Interner categories_;
  std::vector<uint32_t> keyIds_;
  std::vector<uint32_t> catIds_;
  // Scratch space of `dominant`, all zero between calls.
  std::vector<int64_t> sums_;
  std::vector<char> seen_;
  std::vector<uint32_t> touched_;
  // Scratch space of `addRight`, all kNoPos between calls.
  std::vector<uint32_t> pos_;

  std::vector<Node> nodes_;
  std::size_t head_ = kNone;
  // The live run that starts at a frame, kNone where none does.
  std::vector<std::size_t> nodeOfFirst_;
  std::vector<std::size_t> dirty_;
  std::vector<std::size_t> nextDirty_;
  std::size_t minChanged_ = kNone;

  // The names an idle run and an undecided run take, the same for every run.
  std::string idleName_;
  std::string workName_;
  std::unordered_map<std::string_view, std::string> trimmed_;

  std::unordered_map<uint64_t, Resolution> memo_;
  std::unordered_map<uint64_t, uint32_t> domMemo_;
};

}  // namespace

std::string activityKey(const SynthFrame& frame) {
  if (auto repo = signalValue(frame.signals, "repo")) return "r:" + Ascii::lower(*repo);
  if (auto window = signalValue(frame.signals, "window")) return "w:" + Ascii::lower(*window);
  if (auto app = signalValue(frame.signals, "app")) return "a:" + Ascii::lower(*app);
  return "?";
}

std::string domKey(const std::vector<std::string>& keys, const std::vector<int64_t>& dwell,
                   std::size_t first, std::size_t last) {
  // Sums in order of first appearance, so a tie goes to the key seen first.
  std::vector<std::pair<std::string, int64_t>> sums;
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = first; i <= last; ++i) {
    auto [it, inserted] = index.try_emplace(keys[i], sums.size());
    if (inserted) sums.emplace_back(keys[i], 0);
    sums[it->second].second += dwell[i];
  }
  std::size_t best = 0;
  for (std::size_t k = 1; k < sums.size(); ++k) {
    if (sums[k].second > sums[best].second) best = k;
  }
  return sums.empty() ? std::string() : sums[best].first;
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

SessionSummary localRollup(const SynthesisInput& input) {
  Rollup rollup(input.frames, input.toMs, input.cats, input.rules, input.projects);
  SessionSummary s;
  for (const Run& run : rollup.finalRuns()) s.segments.push_back(rollup.segment(run));
  s.categories = categoryTotals(s.segments);
  s.totalMs = rollup.totalDwell();
  s.narrative = localNarrative(s.categories, s.totalMs, input.frames.size());
  s.fromMs = input.fromMs;
  s.toMs = input.toMs;
  s.pending = input.pending;
  s.degraded = false;
  s.model = "local";
  return s;
}

}  // namespace tavro::Synthesizer
