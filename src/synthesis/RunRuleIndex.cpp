#include "synthesis/RunRuleIndex.h"

#include <algorithm>
#include <unordered_map>

#include "domain/Estimate.h"
#include "synthesis/SynthesizerText.h"
#include "text/Ascii.h"
#include "text/Unicode.h"

namespace tavro::Synthesizer {

namespace {

constexpr uint32_t kNoRule = static_cast<uint32_t>(-1);

uint16_t pairAt(std::string_view text, std::size_t at) {
  return static_cast<uint16_t>((static_cast<unsigned char>(text[at]) << 8) |
                               static_cast<unsigned char>(text[at + 1]));
}

std::vector<std::string_view> splitAtSpaces(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t from = 0;;) {
    const std::size_t space = text.find(' ', from);
    if (space == std::string_view::npos) {
      words.push_back(text.substr(from));
      return words;
    }
    words.push_back(text.substr(from, space - from));
    from = space + 1;
  }
}

// Folding works word by word between spaces (see the header), so words in ASCII fold byte
// by byte and all the others go through one fold together: screen text is mostly ASCII
// with a few other words.
std::string fold(std::string_view text) {
  if (Ascii::isAscii(text)) return Estimate::foldForMatch(text);
  const std::vector<std::string_view> words = splitAtSpaces(text);
  std::string others;
  std::size_t count = 0;
  for (std::string_view w : words) {
    if (Ascii::isAscii(w)) continue;
    if (count++ > 0) others += ' ';
    others += w;
  }
  const std::string folded = Estimate::foldForMatch(others);
  const std::vector<std::string_view> parts = splitAtSpaces(folded);
  // Folding never makes or takes a space; were it ever to, the whole text is folded.
  if (parts.size() != count) return Estimate::foldForMatch(text);
  std::string out;
  out.reserve(text.size() + folded.size() - others.size());
  std::size_t next = 0;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (k > 0) out += ' ';
    if (Ascii::isAscii(words[k])) {
      for (char c : words[k]) out += Ascii::toLower(c);
    } else {
      out += parts[next++];
    }
  }
  return out;
}

}  // namespace

std::size_t RunRuleIndex::clustersAfterSpace(const std::string& piece) {
  const std::size_t alone = Unicode::graphemeCount(piece);
  // Only a character that extends a cluster joins the space before it; none is ASCII.
  if (piece.empty() || static_cast<unsigned char>(piece[0]) < 0x80) return alone;
  return Unicode::graphemeCount(" " + piece) - 1;
}

template <typename Found>
void RunRuleIndex::eachOccurrence(std::string_view folded, Found&& found) const {
  for (std::size_t at = 0; at < folded.size(); ++at) {
    // Of rules with the same one-byte value only the highest is kept; it always wins.
    const uint32_t single = byByte_[static_cast<unsigned char>(folded[at])];
    if (single != kNoRule && !found(single, at)) return;
    if (at + 1 >= folded.size()) break;
    const uint16_t pair = pairAt(folded, at);
    if ((pairBits_[pair / 64] & (uint64_t{1} << (pair % 64))) == 0) continue;
    for (auto it = std::lower_bound(byPair_.begin(), byPair_.end(), std::pair(pair, uint32_t{0}));
         it != byPair_.end() && it->first == pair; ++it) {
      const std::string& v = rules_[it->second].value;
      if (folded.compare(at, v.size(), v) == 0 && !found(it->second, at)) return;
    }
  }
}

const ActivityRule* RunRuleIndex::firstIn(std::string_view folded) const {
  uint32_t best = kNoRule;
  eachOccurrence(folded, [&](uint32_t k, std::size_t) {
    best = std::min(best, k);
    // Nothing ranks above the first rule.
    return best != 0;
  });
  return best == kNoRule ? nullptr : rules_[best].rule;
}

RunRuleIndex::RunRuleIndex(const std::vector<SynthFrame>& frames,
                           const std::vector<ActivityRule>& rules)
    : frames_(frames) {
  // The order of Estimate::matchRule: user rules first, then longer match values, then the
  // order given.
  std::vector<std::pair<const ActivityRule*, std::size_t>> ordered;
  for (const ActivityRule& r : rules) {
    if (!r.matchValue.empty()) ordered.emplace_back(&r, Unicode::graphemeCount(r.matchValue));
  }
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    const bool au = a.first->source == RuleSource::user;
    const bool bu = b.first->source == RuleSource::user;
    if (au != bu) return au;
    return a.second > b.second;
  });
  for (const auto& [rule, length] : ordered) {
    rules_.push_back({rule, Estimate::foldForMatch(rule->matchValue), {}});
    longest_ = std::max(longest_, rules_.back().value.size());
  }
  if (rules_.empty()) return;
  pairBits_.assign(65536 / 64, 0);
  byByte_.assign(256, kNoRule);
  for (uint32_t k = 0; k < rules_.size(); ++k) {
    const std::string& v = rules_[k].value;
    if (v.size() == 1) {
      uint32_t& best = byByte_[static_cast<unsigned char>(v[0])];
      best = std::min(best, k);
    } else {
      const uint16_t pair = pairAt(v, 0);
      pairBits_[pair / 64] |= uint64_t{1} << (pair % 64);
      byPair_.emplace_back(pair, k);
    }
  }
  std::sort(byPair_.begin(), byPair_.end());

  const std::size_t n = frames.size();
  offsets_.assign(n + 1, 0);
  clusters_.assign(n + 1, 0);
  alone_.assign(n, 0);
  screenOf_.assign(n, nullptr);
  // Signals repeat from frame to frame, so each distinct text is folded and counted once.
  struct Signals {
    std::string folded;
    std::size_t alone;
    std::size_t afterSpace;
  };
  std::unordered_map<std::string_view, Signals> distinct;
  std::vector<const Signals*> of(n);
  std::string piece;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& signals = frames[i].signals;
    auto it = distinct.find(signals);
    if (it == distinct.end()) {
      piece.assign(signals);
      piece += ' ';
      it = distinct
               .emplace(signals, Signals{fold(piece), Unicode::graphemeCount(piece),
                                         clustersAfterSpace(piece)})
               .first;
    }
    of[i] = &it->second;
    offsets_[i + 1] = offsets_[i] + it->second.folded.size();
    clusters_[i + 1] = clusters_[i] + it->second.afterSpace;
    alone_[i] = it->second.alone;
  }
  folded_.reserve(offsets_[n]);
  for (const Signals* p : of) folded_ += p->folded;
  eachOccurrence(folded_, [&](uint32_t k, std::size_t at) {
    rules_[k].at.push_back(at);
    return true;
  });
}

const ActivityRule* RunRuleIndex::find(std::size_t first, std::size_t last, std::size_t bound) {
  if (rules_.empty()) return nullptr;
  if (const ActivityRule* rule = inSignals(first, last)) return rule;
  // A signals text already past the bound is the whole rule text.
  if (signalClusters(first, last) > bound) return nullptr;
  return inScreenText(first, last, bound);
}

const ActivityRule* RunRuleIndex::inSignals(std::size_t first, std::size_t last) const {
  const std::size_t begin = offsets_[first];
  const std::size_t end = offsets_[last + 1];
  for (const Rule& r : rules_) {
    // The first occurrence from the run's start is the one that ends soonest.
    const auto it = std::lower_bound(r.at.begin(), r.at.end(), begin);
    if (it != r.at.end() && *it + r.value.size() <= end) return r.rule;
  }
  return nullptr;
}

std::size_t RunRuleIndex::signalClusters(std::size_t first, std::size_t last) const {
  // The first piece has no space before it to join.
  return alone_[first] + clusters_[last + 1] - clusters_[first + 1];
}

std::string RunRuleIndex::screenText(std::size_t i) const {
  std::string text = frames_[i].ocr;
  text += ' ';
  text += frames_[i].content;
  text += ' ';
  return text;
}

RunRuleIndex::Screen& RunRuleIndex::screen(std::size_t i) {
  Screen*& slot = screenOf_[i];
  if (slot == nullptr) {
    // A screen that did not change between frames is folded and bounded once.
    auto [it, added] = screens_.try_emplace(screenText(i));
    if (added) {
      it->second.text = &it->first;
      it->second.folded = fold(it->first);
      it->second.bounds = clusterBounds(it->first);
    }
    slot = &it->second;
  }
  return *slot;
}

std::size_t RunRuleIndex::screenClusters(std::size_t i) {
  Screen& s = screen(i);
  if (!s.clusters) s.clusters = clustersAfterSpace(*s.text);
  return *s.clusters;
}

const ActivityRule* RunRuleIndex::inScreenText(std::size_t first, std::size_t last,
                                               std::size_t bound) {
  // Screen texts are added while the text so far has at most `bound` characters; the
  // characters are counted only when their bounds cannot tell.
  const std::size_t signals = signalClusters(first, last);
  ClusterBounds sofar{signals, signals};
  std::size_t end = first;
  for (; end <= last; ++end) {
    if (sofar.high > bound) {
      if (sofar.low > bound) break;
      std::size_t exact = signals;
      for (std::size_t i = first; i < end; ++i) exact += screenClusters(i);
      if (exact > bound) break;
      sofar = {exact, exact};
    }
    const ClusterBounds b = screen(end).bounds;
    sofar.low += b.low;
    sofar.high += b.high;
  }
  // No rule lies inside the signals text, so a match starts at most one value's length
  // before its end.
  const std::size_t signalsEnd = offsets_[last + 1];
  const std::size_t tail = std::min(signalsEnd - offsets_[first], longest_ - 1);
  scratch_.assign(folded_, signalsEnd - tail, tail);
  for (std::size_t i = first; i < end; ++i) scratch_ += screen(i).folded;
  return firstIn(scratch_);
}

}  // namespace tavro::Synthesizer
