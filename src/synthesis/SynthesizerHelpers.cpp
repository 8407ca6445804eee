/*
 * Small building blocks of synthesis that share no state. They recover a JSON object from a model
 * reply, map model-chosen category and project names onto the user's lists, total time per
 * category, and bound dwell and time differences without overflow. The rest count grapheme
 * clusters cheaply. GrowingText counts as text is appended, re-segmenting only from the start of
 * its last cluster. clusterBounds and BoundedText bound the count from bytes alone and count
 * exactly only when the bounds straddle the limit.
 */
#include "synthesis/SynthesizerHelpers.h"

#include <algorithm>
#include <map>

#include "domain/Estimate.h"
#include "domain/Git.h"
#include "synthesis/SynthesizerText.h"
#include "text/Ascii.h"
#include "text/Unicode.h"

namespace tavro::Synthesizer {

// Returns the first balanced object starting at the first '{'; braces inside quoted strings,
// including after escaped quotes, do not count. Example: in ok {"a":"}"} end the quoted brace is
// skipped and {"a":"}"} is returned. Text that never balances gives nothing.
std::optional<std::string> extractJSON(std::string_view text) {
  const auto open = text.find('{');
  if (open == std::string_view::npos) return std::nullopt;
  int64_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) return Unicode::repairUtf8(text.substr(open, i - open + 1));
    }
  }
  return std::nullopt;
}

std::pair<std::string, bool> normalizeCategory(std::string_view name,
                                               const std::vector<CatDesc>& cats) {
  const std::string trimmed = Unicode::trim(name);
  if (!cats.empty()) {
    const std::string key = Ascii::lower(trimmed);
    for (const CatDesc& c : cats) {
      // A name typed decomposed still names the same category as its composed form.
      if (Unicode::canonicallyEqual(Ascii::lower(c.name), key)) return {c.name, c.billableDefault};
    }
    // When no name matched, the first category that is not idle is chosen, or the very first one
    // when all are idle.
    for (const CatDesc& c : cats) {
      if (!c.isIdle) return {c.name, c.billableDefault};
    }
    return {cats.front().name, cats.front().billableDefault};
  }
  // Without a user list the name is kept lowercased, an empty name becomes work, and only the four
  // names below are not billable.
  std::string result = trimmed.empty() ? std::string("work") : Ascii::lower(trimmed);
  const bool billable =
      result != "leisure" && result != "idle" && result != "break" && result != "personal";
  return {std::move(result), billable};
}

std::optional<CatDesc> idleCategory(const std::vector<CatDesc>& cats) {
  for (const CatDesc& c : cats) {
    if (c.isIdle) return c;
  }
  return std::nullopt;
}

std::optional<std::string> matchProject(std::string_view text,
                                        const std::vector<ProjDesc>& projects) {
  const std::string lowered = Unicode::lower(text);
  const ProjDesc* best = nullptr;
  std::size_t bestLength = 0;
  for (const ProjDesc& p : projects) {
    std::size_t from = 0;
    // Hints are separated by commas; a trailing comma yields an empty piece, which is skipped
    // after trimming.
    while (from <= p.hint.size()) {
      auto comma = p.hint.find(',', from);
      if (comma == std::string::npos) comma = p.hint.size();
      std::string_view piece = std::string_view(p.hint).substr(from, comma - from);
      from = comma + 1;
      while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t')) {
        piece.remove_prefix(1);
      }
      while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) {
        piece.remove_suffix(1);
      }
      if (piece.empty()) continue;
      const std::string term = Unicode::lower(piece);
      const std::size_t length = Unicode::graphemeCount(term);
      // Terms under three clusters are ignored, and only a strictly longer term replaces the best.
      // Across all projects the longest matching term therefore wins, and a tie keeps the earlier
      // project.
      if (length < 3 || length <= bestLength) continue;
      // The byte search is a cheap necessary condition for the whole-word test.
      if (lowered.find(term) != std::string::npos && Git::containsWord(lowered, term)) {
        best = &p;
        bestLength = length;
      }
    }
  }
  if (best == nullptr) return std::nullopt;
  return best->name;
}

std::optional<std::string> signalValue(std::string_view signals, std::string_view key) {
  const auto value = Estimate::signalView(signals, key);
  if (!value || value->empty()) return std::nullopt;
  return std::string(*value);
}

std::vector<CategoryTotal> categoryTotals(const std::vector<SessionSegment>& segments) {
  std::map<std::string, int64_t> perCategory;
  for (const SessionSegment& s : segments) perCategory[s.category] += s.ms;
  return sortedTotals(perCategory);
}

std::vector<CategoryTotal> sortedTotals(const std::map<std::string, int64_t>& perCategory) {
  // The map already orders names by their UTF-8 bytes, which is code-point order.
  std::vector<CategoryTotal> totals;
  totals.reserve(perCategory.size());
  for (const auto& [name, ms] : perCategory) totals.push_back({name, ms});
  // The sort is stable, so equal totals stay in the map's name order.
  std::stable_sort(totals.begin(), totals.end(),
                   [](const CategoryTotal& a, const CategoryTotal& b) { return a.ms > b.ms; });
  return totals;
}

int64_t frameDwell(const std::vector<SynthFrame>& frames, std::size_t i, int64_t toMs) {
  // The last frame's dwell runs to the span's end; a next timestamp that is not after this one
  // gives zero.
  const int64_t end = i + 1 < frames.size() ? frames[i + 1].ts : toMs;
  return clampedSpan(frames[i].ts, end, kMaxDwellMs);
}

void GrowingText::append(std::string_view piece) {
  if (piece.empty()) return;
  const std::size_t oldSize = text_.size();
  text_ += piece;
  const bool pieceAscii = std::all_of(piece.begin(), piece.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii_ && pieceAscii) {
    // Every ASCII byte is a cluster of its own, except that CR LF is one.
    std::size_t added = piece.size();
    // Starting at the old end rather than after it catches a CR at the end of the old text joined
    // by an LF at the start of the piece: "a\r" plus "\n" adds 0 clusters.
    for (std::size_t i = oldSize == 0 ? 1 : oldSize; i < text_.size(); ++i) {
      if (text_[i - 1] == '\r' && text_[i] == '\n') --added;
    }
    clusters_ += added;
    const std::size_t n = text_.size();
    lastStart_ = n >= 2 && text_[n - 2] == '\r' && text_[n - 1] == '\n' ? n - 2 : n - 1;
    clustersBefore_ = clusters_ - 1;
    return;
  }
  // Once a non-ASCII piece arrives, the text stays on this path. Only the last cluster can be
  // extended, so segmentation restarts at its first byte. For "e" plus a combining acute accent,
  // with lastStart_ 0 and clustersBefore_ 0, one cluster is found, so clusters_ is 1 and
  // lastStart_ stays 0.
  ascii_ = false;
  const std::vector<std::size_t> b =
      Unicode::graphemeBoundaries(std::string_view(text_).substr(lastStart_));
  const std::size_t tail = b.size() - 1;
  clusters_ = clustersBefore_ + tail;
  if (tail > 0) {
    clustersBefore_ += tail - 1;
    lastStart_ += b[tail - 1];
  }
}

// Example: "a\r\nb" gives {3, 3}, while a two-byte UTF-8 letter followed by a space gives {1, 3}.
ClusterBounds clusterBounds(std::string_view piece) {
  std::size_t ascii = 0;
  std::size_t crlf = 0;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const auto c = static_cast<unsigned char>(piece[i]);
    if (c >= 0x80) continue;
    ++ascii;
    if (c == '\n' && i > 0 && piece[i - 1] == '\r') ++crlf;
  }
  // Bytes beyond ASCII are counted one by one, so that bytes that are not UTF-8 (each read
  // as a replacement character) cannot make the upper bound too low.
  return {ascii - crlf, piece.size() - crlf};
}

// Closing is sticky. With bound 10, low 8 and high 12, an exact count of 9 keeps the text open,
// while 11 closes it.
bool BoundedText::open() {
  if (closed_) return false;
  if (high_ <= bound_) return true;
  if (low_ <= bound_) {
    const std::size_t exact = Unicode::graphemeCount(text_);
    low_ = exact;
    high_ = exact;
  }
  closed_ = low_ > bound_;
  return !closed_;
}

int64_t clampedSpan(int64_t from, int64_t to, int64_t cap) {
  // The span is capped at cap, and it is zero when to is not after from.
  if (to <= from) return 0;
  // Unsigned arithmetic keeps the difference exact even across the whole int64 range.
  const uint64_t span = static_cast<uint64_t>(to) - static_cast<uint64_t>(from);
  return span >= static_cast<uint64_t>(cap) ? cap : static_cast<int64_t>(span);
}

bool near(int64_t earlier, int64_t later, int64_t limit) {
  // Times that are out of order count as near.
  if (later <= earlier) return true;
  return static_cast<uint64_t>(later) - static_cast<uint64_t>(earlier) <=
         static_cast<uint64_t>(limit);
}

std::string replaceEmDashes(std::string text) {
  static constexpr std::string_view kEmDash = "\xE2\x80\x94";
  // Text without an em dash comes back unchanged. Otherwise each one becomes a single ASCII
  // hyphen, two bytes shorter.
  if (text.find(kEmDash) == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(kEmDash, from)) != std::string::npos;
       from = at + kEmDash.size()) {
    out.append(text, from, at - from);
    out += '-';
  }
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace tavro::Synthesizer
