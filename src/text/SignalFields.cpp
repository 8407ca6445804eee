/*
 * Finds one key="value" field as a view into `signals`, scanning forward for most keys and
 * backward from the end for "repo" and "idle".
 */
#include "text/SignalFields.h"

namespace tavro::SignalFields {

std::optional<std::string_view> view(std::string_view signals, std::string_view key) {
  // Searching for key, '=' and '"' without building the needle keeps this allocation-free.
  const bool first = key != "repo" && key != "idle";
  std::size_t at = std::string_view::npos;
  if (first) {
    for (std::size_t from = 0; (from = signals.find(key, from)) != std::string_view::npos; ++from) {
      // substr clips at the end of the text, so a key found at the very end compares shorter than
      // "=\"" and does not match.
      if (signals.substr(from + key.size(), 2) == "=\"") {
        at = from;
        break;
      }
    }
  } else {
    // Each rfind starts at most at from - 1, so the search moves strictly left; a match at offset
    // 0 ends it because nothing lies before it.
    std::size_t from = signals.size();
    while (from > 0) {
      const auto found = signals.rfind(key, from - 1);
      if (found == std::string_view::npos) break;
      if (signals.substr(found + key.size(), 2) == "=\"") {
        at = found;
        break;
      }
      if (found == 0) break;
      from = found;
    }
  }
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t begin = at + key.size() + 2;
  const auto end = signals.find('"', begin);
  if (end == std::string_view::npos) return std::nullopt;
  return signals.substr(begin, end - begin);
}

}  // namespace tavro::SignalFields
