#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "domain/Estimate.h"
#include "synthesis/SynthesizerHelpers.h"
#include "synthesis/SynthesizerRollup.h"
#include "text/Ascii.h"
#include "text/Unicode.h"

// The local rollup keeps its runs in a linked list, resumes its passes next to the last
// change, sums dwell per key as runs join and finds rules through indexes over the whole
// day. Here the same summary is made the plain way: every pass walks every run from the
// front and every resolution builds its texts afresh. The two must agree on every day.

using namespace tavro;

namespace {

// ---- the plain walk

constexpr int64_t kMaxDwell = 300000;
constexpr int64_t kJoinGap = 720000;
constexpr int64_t kShortRun = 120000;
constexpr int64_t kTinyRun = 45000;
constexpr std::size_t kRuleText = 3999;
constexpr std::size_t kProjectText = 1999;

// Characters of a text; a text of at most `bound` bytes has at most that many.
bool atMost(const std::string& text, std::size_t bound) {
  return text.size() <= bound || Unicode::graphemeCount(text) <= bound;
}

struct Resolution {
  int kind = 0;
  std::string category;
  bool billable = false;
  bool review = false;
};

struct Run {
  std::size_t first;
  std::size_t last;
};

class PlainRollup {
 public:
  explicit PlainRollup(const SynthesisInput& in) : in_(in), f_(in.frames) {
    for (std::size_t i = 0; i < f_.size(); ++i) {
      const int64_t end = i + 1 < f_.size() ? f_[i + 1].ts : in.toMs;
      dwell_.push_back(std::clamp<int64_t>(end - f_[i].ts, 0, kMaxDwell));
      keys_.push_back(key(f_[i]));
      cats_.push_back(Ascii::lower(Unicode::trim(f_[i].category)));
    }
  }

  SessionSummary summary() {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < f_.size(); ++i) {
      if (i > 0 && f_[i].ts - f_[i - 1].ts <= kJoinGap && keys_[i] == keys_[i - 1]) {
        runs.back().last = i;
      } else {
        runs.push_back({i, i});
      }
    }
    for (;;) {
      while (mergePass(runs)) {
      }
      if (!shortRunPass(runs)) break;
    }
    SessionSummary s;
    for (const Run& r : runs) s.segments.push_back(segment(r));
    s.categories = Synthesizer::categoryTotals(s.segments);
    for (int64_t d : dwell_) s.totalMs += d;
    s.narrative = Synthesizer::localNarrative(s.categories, s.totalMs, f_.size());
    s.fromMs = in_.fromMs;
    s.toMs = in_.toMs;
    s.pending = in_.pending;
    s.model = "local";
    return s;
  }

 private:
  static std::string key(const SynthFrame& f) {
    for (const auto& [field, prefix] :
         {std::pair{"repo", "r:"}, std::pair{"window", "w:"}, std::pair{"app", "a:"}}) {
      if (auto v = Synthesizer::signalValue(f.signals, field)) {
        return prefix + Ascii::lower(*v);
      }
    }
    return "?";
  }

  int64_t dwell(const Run& r) const {
    int64_t sum = 0;
    for (std::size_t i = r.first; i <= r.last; ++i) sum += dwell_[i];
    return sum;
  }

  // The key with the most dwell; of equal sums the one seen first.
  std::string dominant(const std::vector<std::string>& keys, const Run& r) const {
    std::vector<std::pair<std::string, int64_t>> sums;
    for (std::size_t i = r.first; i <= r.last; ++i) {
      auto it = std::find_if(sums.begin(), sums.end(), [&](auto& s) { return s.first == keys[i]; });
      if (it == sums.end()) {
        sums.emplace_back(keys[i], dwell_[i]);
      } else {
        it->second += dwell_[i];
      }
    }
    auto best = sums.begin();
    for (auto it = sums.begin(); it != sums.end(); ++it) {
      if (it->second > best->second) best = it;
    }
    return best->first;
  }

  // Resolutions are kept per range only to save time; each is made from scratch once.
  const Resolution& resolve(const Run& r) const {
    const auto key = std::pair(r.first, r.last);
    auto it = memo_.find(key);
    if (it == memo_.end()) it = memo_.emplace(key, computeResolution(r)).first;
    return it->second;
  }

  Resolution computeResolution(const Run& r) const {
    Resolution out;
    if (dominant(cats_, r) == "idle") {
      const auto idle = Synthesizer::idleCategory(in_.cats);
      out.kind = 2;
      out.category = idle ? idle->name : "idle";
      return out;
    }
    std::string signals;
    for (std::size_t i = r.first; i <= r.last; ++i) signals += f_[i].signals + " ";
    std::string ruleText = signals;
    // The text only grows: once past the bound, no later frame adds to it.
    for (std::size_t i = r.first; i <= r.last && atMost(ruleText, kRuleText); ++i) {
      ruleText += f_[i].ocr + " " + f_[i].content + " ";
    }
    auto rule = Estimate::matchRule(signals, in_.rules);
    if (!rule) rule = Estimate::matchRule(ruleText, in_.rules);
    if (rule) {
      out.kind = rule->billable ? 0 : 1;
      out.category = rule->category;
      out.billable = rule->billable;
      return out;
    }
    out.category = Synthesizer::normalizeCategory("work", in_.cats).first;
    out.review = true;
    return out;
  }

  bool near(const Run& a, const Run& b) const { return f_[b.first].ts - f_[a.last].ts <= kJoinGap; }

  bool mergePass(std::vector<Run>& runs) const {
    bool merged = false;
    for (std::size_t k = 0; k + 1 < runs.size();) {
      const Run& a = runs[k];
      const Run& b = runs[k + 1];
      if (near(a, b) && dominant(keys_, a) == dominant(keys_, b) &&
          resolve(a).kind == resolve(b).kind) {
        runs[k].last = b.last;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        merged = true;
      } else {
        ++k;
      }
    }
    return merged;
  }

  bool shortRunPass(std::vector<Run>& runs) const {
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const Run r = runs[k];
      const int64_t d = dwell(r);
      if (d >= kShortRun) continue;
      const bool hasP = k > 0 && near(runs[k - 1], r);
      const bool hasN = k + 1 < runs.size() && near(r, runs[k + 1]);
      int join = 0;
      auto larger = [&] { return dwell(runs[k - 1]) >= dwell(runs[k + 1]) ? -1 : 1; };
      if (r.first == r.last && d < kTinyRun) {
        join = hasP && hasN ? larger() : hasP ? -1 : hasN ? 1 : 0;
      } else {
        const int kind = resolve(r).kind;
        const bool pSame = hasP && resolve(runs[k - 1]).kind == kind;
        const bool nSame = hasN && resolve(runs[k + 1]).kind == kind;
        if (pSame && nSame) {
          join = larger();
        } else if (pSame || nSame) {
          join = d < kTinyRun ? (pSame ? -1 : 1) : 0;
        }
      }
      if (join == 0) continue;
      if (join < 0) {
        runs[k - 1].last = r.last;
      } else {
        runs[k + 1].first = r.first;
      }
      runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k));
      return true;
    }
    return false;
  }

  SessionSegment segment(const Run& r) const {
    std::vector<std::pair<std::string, int64_t>> labels;
    std::string projectText;
    bool projectOpen = true;
    std::optional<std::string> repo;
    for (std::size_t i = r.first; i <= r.last; ++i) {
      std::string label = Unicode::trim(f_[i].description);
      if (label.empty()) {
        label = Synthesizer::signalValue(f_[i].signals, "window")
                    .value_or(Synthesizer::signalValue(f_[i].signals, "app").value_or("Activity"));
      }
      auto it =
          std::find_if(labels.begin(), labels.end(), [&](auto& l) { return l.first == label; });
      if (it == labels.end()) {
        labels.emplace_back(label, dwell_[i]);
      } else {
        it->second += dwell_[i];
      }
      if (projectOpen) projectOpen = atMost(projectText, kProjectText);
      if (projectOpen) projectText += f_[i].signals + " " + f_[i].ocr + " ";
      if (!repo) repo = Synthesizer::signalValue(f_[i].signals, "repo");
    }
    std::stable_sort(labels.begin(), labels.end(),
                     [](auto& a, auto& b) { return a.second > b.second; });
    SessionSegment s;
    s.title = Synthesizer::trimLabel(labels[0].first, 64);
    for (std::size_t k = 0; k < labels.size() && k < 3; ++k) {
      s.detail += (k > 0 ? "; " : "") + Synthesizer::trimLabel(labels[k].first, 48);
    }
    s.project = Synthesizer::matchProject(projectText, in_.projects);
    if (!s.project) s.project = repo;
    s.startMs = f_[r.first].ts;
    s.ms = dwell(r);
    s.endMs = s.startMs + s.ms;
    const Resolution& res = resolve(r);
    s.category = res.category;
    s.billable = res.billable;
    s.needsReview = res.review;
    return s;
  }

  const SynthesisInput& in_;
  const std::vector<SynthFrame>& f_;
  std::vector<int64_t> dwell_;
  std::vector<std::string> keys_;
  std::vector<std::string> cats_;
  mutable std::map<std::pair<std::size_t, std::size_t>, Resolution> memo_;
};

// ---- generated days

// Invisible or easily confused characters, spelled out.
const std::string kAcute = "\xCC\x81";       // combining acute accent
const std::string kZwj = "\xE2\x80\x8D";     // zero-width joiner
const std::string kKelvin = "\xE2\x84\xAA";  // Kelvin sign, folds to "k"
const std::string kNumberSign = "\xD8\x80";  // Arabic number sign, joins what follows
const std::string kFlagDe = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";

struct Activity {
  std::string app;
  std::string window;
  std::string repo;
  bool idle = false;
};

bool isAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Days of work as the estimation loop leaves them: stretches and constant switching, idle
// breaks, gaps, times that stand still or go back, labels, screen text long and short,
// rules and projects that match in signals, in screen text or across frames. Half of the
// days stay within ASCII, where the rollup takes its indexed path.
class DayMaker {
 public:
  explicit DayMaker(uint32_t seed) : rng_(seed), ascii_(seed % 2 == 0) {}

  SynthesisInput day() {
    SynthesisInput in;
    in.fromMs = 1765695600000;
    in.pending = static_cast<int64_t>(below(4));
    in.cats = cats();
    in.rules = rules();
    in.projects = projects();

    if (below(8) == 0) {
      stretchAtTheBound(in);
    } else {
      std::vector<Activity> pool;
      for (std::size_t k = 0, n = 2 + below(8); k < n; ++k) pool.push_back(activity());
      const std::size_t frames = below(9) == 0 ? below(4) : 20 + below(140);
      // From a few long stretches to a new activity on every frame.
      const std::size_t switchPercent = std::array<std::size_t, 4>{3, 20, 60, 100}[below(4)];
      // Frames at even steps make equal sums, where the first key seen must win.
      const bool even = below(4) == 0;
      std::size_t current = 0;
      int64_t ts = in.fromMs;
      std::vector<std::size_t> starts;
      for (std::size_t i = 0; i < frames; ++i) {
        if (below(100) < switchPercent) {
          current = below(pool.size());
          starts.push_back(i);
        }
        in.frames.push_back(frameOf(pool[current], ts));
        ts += even ? 30000 : step();
      }
      for (std::size_t i : starts) {
        if (i + 1 < frames && below(3) == 0) nearTheBound(in.frames, i);
      }
    }
    const int64_t last = in.frames.empty() ? in.fromMs : in.frames.back().ts;
    in.toMs = last + (below(10) == 0 ? -static_cast<int64_t>(below(20000))
                                     : static_cast<int64_t>(below(400000)));
    return in;
  }

 private:
  std::size_t below(std::size_t n) { return n == 0 ? 0 : rng_() % n; }

  template <typename T>
  const T& oneOf(const std::vector<T>& items) {
    std::vector<const T*> allowed;
    for (const T& item : items) {
      if (!ascii_ || fitsAscii(item)) allowed.push_back(&item);
    }
    return *allowed[below(allowed.size())];
  }
  static bool fitsAscii(const std::string& s) { return isAscii(s); }
  static bool fitsAscii(const Activity& a) {
    return isAscii(a.app) && isAscii(a.window) && isAscii(a.repo);
  }
  static bool fitsAscii(const ActivityRule& r) { return isAscii(r.matchValue); }
  static bool fitsAscii(const ProjDesc&) { return true; }

  Activity activity() {
    static const std::vector<Activity> all = {
        {"Code", "main.rs — tavro", "tavro"},
        {"Code", "lib.rs", "Tavro"},
        {"Code", "notes.md", ""},
        {"Code", "a" + kAcute + "bc.rs", "r" + kAcute + "epo"},
        {"Firefox", "YouTube – lo-fi", ""},
        {"Firefox", "youtube lo-fi", ""},
        {"Firefox", "github.com/acme/web-app/pull/42", ""},
        {"Firefox", "news", "", true},
        {"Slack", "#client-acme", ""},
        {"Slack", "#random", "", true},
        {"Mail", "Inbox — Überweisung", ""},
        {"Mail", "Inbox - invoices", ""},
        {"Terminal", "", ""},
        {"", "", ""},
        {"Notes", "Café", ""},
        {"Notes", "Cafe" + kAcute, ""},
        {"微信", "聊天", ""},
        {"Figma", "👩" + kZwj + "💻 design", ""},
        {"Docs", "ΣΊΣΥΦΟΣ", ""},
        {"Maps", "İstanbul", ""},
        {"Calc", "Q3 forecast.ods", ""},
        {"Calc", "Q3 FORECAST.ods", ""},
        {"Reader", kKelvin + "elvin", ""},
        {"Zoom", "Acme weekly", "", true},
    };
    return oneOf(all);
  }

  int64_t step() {
    switch (below(40)) {
      case 0:
        return 0;
      case 1:
        return -static_cast<int64_t>(1000 + below(9000));
      case 2:
        return 720000 + static_cast<int64_t>(below(3));
      case 3:
        return 720001 + static_cast<int64_t>(below(600000));
      case 4:  // just below, at and above the short, tiny and longest dwells
        return std::array<int64_t, 9>{44999,  45000,  45001,  119999, 120000,
                                      120001, 299999, 300000, 300001}[below(9)];
      default:
        return 1000 + static_cast<int64_t>(below(3) == 0 ? below(9000) : below(140000));
    }
  }

  std::string words(std::size_t count) {
    static const std::vector<std::string> vocabulary = {
        "the",     "invoice", "INVOICE",      "q3",      "forecast",  "café",  "cafe" + kAcute,
        "YOUTUBE", "review",  "#client-acme", "web-app", "tavro",     "\r\n",  kAcute,
        "Σ",       "ΣΊΣΥΦΟΣ", kKelvin,        "İ",       kNumberSign, kFlagDe, "acme",
        "lo-fi",   "pull",    "main",         "—",       "news",      "kelvin"};
    std::string out;
    for (std::size_t k = 0; k < count; ++k) {
      if (k > 0 && below(8) != 0) out += ' ';
      out += oneOf(vocabulary);
    }
    return out;
  }

  std::string text() {
    switch (below(6)) {
      case 0:
      case 1:
        return "";
      case 2:
        return std::string(800 + below(3600), 'x') + " " + words(3);
      default:
        return words(1 + below(40));
    }
  }

  SynthFrame frameOf(const Activity& a, int64_t ts) {
    SynthFrame f;
    f.ts = ts;
    const bool idle = a.idle || below(30) == 0;
    f.signals = "app=\"" + a.app + "\" window=\"" + a.window + "\"";
    if (below(6) != 0) f.signals += " repo=\"" + a.repo + "\"";
    f.signals += idle ? " idle=\"300s\"" : " idle=\"2s\"";
    if (below(25) == 0) f.signals = "window=\"" + a.window;  // a field without its end
    static const std::vector<std::string> work = {"work", "work", "work", "Work ", "", "leisure"};
    static const std::vector<std::string> away = {"idle", " IDLE ", "Idle", "idle\n"};
    f.category = idle ? oneOf(away) : oneOf(work);
    switch (below(6)) {
      case 0:
        f.description = "  ";
        break;
      case 1:
        f.description =
            "Working through the quarterly plan for the northern region, café edition — " +
            std::to_string(below(3));
        break;
      case 2:
        f.description = words(1 + below(3));
        break;
      default:
        break;
    }
    f.ocr = text();
    f.content = below(3) == 0 ? text() : "";
    return f;
  }

  // Screen text of `count` characters, each one cluster whatever stands around it: mostly
  // "x", and beyond ASCII a prefix mark before its letter, a letter with a combining
  // accent, or CR LF.
  std::string clusters(std::size_t count) {
    std::string out;
    for (std::size_t k = 0; k < count; ++k) {
      switch (ascii_ ? 0 : below(12)) {
        case 1:
          out += kNumberSign + "x";
          break;
        case 2:
          out += "e" + kAcute;
          break;
        case 3:
          out += "\r\n";
          break;
        default:
          out += 'x';
      }
    }
    return out;
  }

  // Screen text for frame i, the first of a stretch, that brings the rule text (or the
  // project text) of frames i and i + 1 to just below, at or just above its bound before
  // the second frame's part; counted as the rollup counts, so a cluster that joins its
  // neighbour or a mark that joins the space before it decides the case.
  void nearTheBound(std::vector<SynthFrame>& frames, std::size_t i) {
    const bool ruleText = below(2) == 0;
    const std::size_t target = (ruleText ? 3999 : 1999) + 1 - below(3);
    std::size_t before;
    if (ruleText) {
      before = Unicode::graphemeCount(frames[i].signals + " " + frames[i + 1].signals + " ") + 2;
    } else {
      before = Unicode::graphemeCount(frames[i].signals + " ") + 1;
    }
    if (before >= target) return;
    // A leading accent joins the space before it and adds no character.
    frames[i].ocr = (ascii_ || below(2) == 0 ? "" : kAcute) + clusters(target - before);
    frames[i].content.clear();
  }

  // One stretch whose signals alone come to just below, at or just above the rule text's
  // bound (or one more), with a rule word only in the first frame's screen text. Beyond ASCII the
  // signals start with an accent, which joins the space before it in every frame but the first.
  void stretchAtTheBound(SynthesisInput& in) {
    const std::string lead = ascii_ || below(2) == 0 ? "" : kAcute;
    std::string signals;
    std::size_t frames = 0;
    const std::size_t target = 3999 + below(2);
    for (std::size_t v = below(30);; ++v) {
      signals = lead + R"(app="Calc" window="Q3 plan )" + std::string(v, 'v') +
                R"(" repo="books" idle="2s")";
      const std::size_t first = Unicode::graphemeCount(signals + " ");
      const std::size_t next = Unicode::graphemeCount(" " + signals + " ") - 1;
      if ((target - first) % next == 0) {
        frames = (target - first) / next + below(3);
        break;
      }
    }
    for (std::size_t i = 0; i < frames; ++i) {
      SynthFrame f;
      f.ts = in.fromMs + static_cast<int64_t>(i) * 30000;
      f.signals = signals;
      f.category = "work";
      if (i == 0) f.ocr = "the invoice";
      in.frames.push_back(std::move(f));
    }
    in.rules.push_back({"invoice", "Admin", false, RuleSource::user});
  }

  std::vector<CatDesc> cats() {
    switch (below(4)) {
      case 0:
        return {};
      case 1:
        return {{"client WORK", "", true, false}, {"Personal", "", false, false}};
      default:
        return {{"Client work", "", true, false},
                {"Internal", "", false, false},
                {"Admin", "", false, false},
                {"Comms", "", true, false},
                {"Break", "", false, true}};
    }
  }

  std::vector<ActivityRule> rules() {
    static const std::vector<ActivityRule> pool = {
        {"youtube", "Break", false, RuleSource::prior},
        {"invoice", "Admin", false, RuleSource::user},
        {"forecast", "Internal", false, RuleSource::user},
        {"q3 forecast", "Client work", true, RuleSource::user},
        {"#client-acme", "Comms", true, RuleSource::user},
        {"tavro", "Client work", true, RuleSource::user},
        {"café", "Personal", false, RuleSource::user},
        {"σίσυφος", "Internal", false, RuleSource::user},
        {"", "Admin", false, RuleSource::user},
        {"web-app", "Client work", true, RuleSource::learned},
        {"i\xCC\x87stanbul", "Personal", false, RuleSource::prior},
        {"kelvin", "Internal", false, RuleSource::user},
        {"lo-fi", "Break", false, ruleSourceFromDB("User")},
        {"github.com/acme", "Client work", true, RuleSource::user},
        {"news", "Break", false, RuleSource::prior},
        // Values that end at a frame's last character or reach into the next frame.
        {"idle=\"300s\" ", "Break", false, RuleSource::prior},
        {"2s\" app=\"slack", "Comms", true, RuleSource::user},
        {"x invoice", "Admin", false, RuleSource::user},
        // Longer than the rest and all in the signals text but its last character.
        {R"(repo="" idle="2s" x)", "Admin", false, RuleSource::user},
    };
    std::vector<ActivityRule> rules;
    for (const ActivityRule& r : pool) {
      if (below(3) != 0 && (!ascii_ || fitsAscii(r))) rules.push_back(r);
    }
    return rules;
  }

  std::vector<ProjDesc> projects() {
    static const std::vector<ProjDesc> pool = {
        {"Tavro", "tavro, rollup"}, {"Acme", "web-app, acme"}, {"Plan", "q3 forecast"},
        {"Café", "café"},           {"Short", "ab"},           {"Empty", ""}};
    std::vector<ProjDesc> projects;
    for (const ProjDesc& p : pool) {
      if (below(2) != 0) projects.push_back(p);
    }
    return projects;
  }

  std::mt19937 rng_;
  bool ascii_;
};

}  // namespace

TEST(LocalRollupReference, OptimizedPassesAgreeWithThePlainWalkOnGeneratedDays) {
  constexpr uint32_t kDays = 400;
  for (uint32_t seed = 1; seed <= kDays; ++seed) {
    const SynthesisInput day = DayMaker(seed).day();
    const SessionSummary expected = PlainRollup(day).summary();
    const SessionSummary actual = Synthesizer::localRollup(day);
    ASSERT_EQ(actual, expected) << "seed " << seed << ", " << day.frames.size() << " frames, "
                                << expected.segments.size() << " segments expected, "
                                << actual.segments.size() << " made";
  }
}
