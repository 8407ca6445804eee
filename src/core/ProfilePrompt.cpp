/*
 * Builds the profile text for the summary prompt by trimming, joining and then redacting it.
 */
#include "core/ProfilePrompt.h"

#include "domain/Sanitizer.h"
#include "text/Unicode.h"

namespace tavro::ProfilePrompt {

std::optional<std::string> build(const std::optional<std::string>& role,
                                 const std::optional<std::string>& summary) {
  std::string joined;
  for (const auto* part : {&role, &summary}) {
    const std::string trimmed = Unicode::trim(part->value_or(""));
    if (trimmed.empty()) continue;
    // The separator goes only between two non-empty parts: role "Dev" and summary "Likes C" give
    // "Dev. Likes C".
    if (!joined.empty()) joined += ". ";
    joined += trimmed;
  }
  if (joined.empty()) return std::nullopt;
  return Sanitizer::redactSecrets(joined);
}

}  // namespace tavro::ProfilePrompt
