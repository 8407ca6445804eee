/*
 * Matches a segment to a project by its stored hints, and reads the model's attribution reply line
 * by line. tier0Match folds the application and title into one haystack. For each project it
 * scores repository hints through repoHintMatches, application names by folded equality, and
 * keywords or domains by folded substring, then keeps the best. parseBatchLine uses firstUInt to
 * turn one reply line into an activity and project id pair.
 */
#include "domain/Attributor.h"

#include <algorithm>
#include <charconv>

#include "text/Unicode.h"

namespace tavro::Attributor {

namespace {

// Full lower-casing, composed, so that canonically equivalent spellings compare equal.
std::string fold(std::string_view s) { return Unicode::nfc(Unicode::lower(s)); }

}  // namespace

// Example: hint " ~/Code/Tavro/ " against repo "tavro" is trimmed, loses its trailing separator
// and is lowered to "~/code/tavro"; its last folder "tavro" equals, so true. Both '/' and '\'
// split folders.
bool repoHintMatches(std::string_view hint, std::string_view repoLower) {
  std::string h = Unicode::trim(hint);
  while (!h.empty() && (h.back() == '/' || h.back() == '\\')) h.pop_back();
  // The last folder must equal the repository name exactly: lower-cased, but not
  // normalised, unlike the other hints.
  h = Unicode::lower(h);
  if (h.empty()) return false;
  const auto cut = h.find_last_of("/\\");
  const std::string_view last =
      cut == std::string::npos ? std::string_view(h) : std::string_view(h).substr(cut + 1);
  return !last.empty() && last == repoLower;
}

std::optional<Attribution> tier0Match(std::string_view app, const std::optional<std::string>& title,
                                      const std::optional<std::string>& repo,
                                      const std::vector<Project>& projects) {
  // An absent title leaves the haystack as "app ", so keyword hints can still hit the application
  // name.
  std::string haystack(app);
  haystack += ' ';
  haystack += title.value_or("");
  haystack = fold(haystack);
  const std::string appLower = fold(app);
  const std::optional<std::string> repoLower =
      repo ? std::optional(Unicode::lower(*repo)) : std::nullopt;

  std::optional<Attribution> chosen;
  for (const Project& project : projects) {
    if (!project.id) continue;
    double confidence = 0;
    std::vector<std::string> evidence;
    if (repoLower) {
      for (const std::string& hint : project.hints.repoPaths) {
        if (repoHintMatches(hint, *repoLower)) {
          evidence.push_back("repo:" + hint);
          confidence = std::max(confidence, 0.97);
        }
      }
    }
    for (const std::string& hint : project.hints.appNames) {
      if (!hint.empty() && fold(hint) == appLower) {
        evidence.push_back("app:" + hint);
        confidence = std::max(confidence, 0.95);
      }
    }
    // Keywords and domains count alike: a folded hint found anywhere in the haystack. A hint that
    // is two bytes or fewer once trimmed is skipped.
    for (const auto* list : {&project.hints.keywords, &project.hints.domains}) {
      for (const std::string& hint : *list) {
        if (Unicode::trim(hint).size() <= 2) continue;
        // Tested as stored, surrounding spaces included: the user may have meant them.
        if (haystack.find(fold(hint)) != std::string::npos) {
          evidence.push_back("keyword:" + hint);
          confidence = std::max(confidence, 0.85);
        }
      }
    }
    // A project's score is its best hint kind, while its evidence lists every hint that matched.
    // Only a strictly higher score replaces the choice. Example: A matches app and keyword (0.95,
    // two evidence entries), then a later B matches a repo (0.97): B wins.
    if (confidence > 0 && (!chosen || confidence > chosen->confidence)) {
      chosen = Attribution{*project.id, confidence, std::move(evidence)};
    }
  }
  return chosen;
}

// Example: "v12.5" gives 12, and "-3" gives 3 because no sign is read. A run too long for int64_t
// is reported out of range by from_chars and gives no value.
std::optional<int64_t> firstUInt(std::string_view text) {
  const auto begin =
      std::find_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (begin == text.end()) return std::nullopt;
  const auto end = std::find_if(begin, text.end(), [](char c) { return c < '0' || c > '9'; });
  int64_t value = 0;
  const char* first = &*begin;
  const char* last = first + (end - begin);
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

std::optional<std::pair<int64_t, int64_t>> parseBatchLine(
    std::string_view line, const std::unordered_set<int64_t>& valid) {
  // Example: "Activity 3: project 12" splits at the first colon into 3 and 12. The activity id is
  // not checked, but a project id missing from `valid` drops the line.
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto activity = firstUInt(line.substr(0, colon));
  if (!activity) return std::nullopt;
  const auto project = firstUInt(line.substr(colon + 1));
  if (!project || valid.count(*project) == 0) return std::nullopt;
  return std::pair{*activity, *project};
}

}  // namespace tavro::Attributor
