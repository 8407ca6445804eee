#pragma once

#include <optional>
#include <string>

// The user's profile as the summary prompt states it.
namespace tavro::ProfilePrompt {

// Role and summary trimmed, the non-empty ones joined by ". " (no final full stop) and
// redacted; absent when both are empty.
std::optional<std::string> build(const std::optional<std::string>& role,
                                 const std::optional<std::string>& summary);

}  // namespace tavro::ProfilePrompt
