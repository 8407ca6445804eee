#include "perception/OcrThreadLimit.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace tavro::OcrThreadLimit {

namespace {

constexpr const char* kLimitVariable = "OMP_THREAD_LIMIT";

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void restore(const std::optional<std::string>& userValue) {
  if (userValue) {
    ::setenv(kLimitVariable, userValue->c_str(), 1);
  } else {
    ::unsetenv(kLimitVariable);
  }
  ::unsetenv(kSavedVariable);
}

}  // namespace

bool enforce(char** argv) {
  const std::optional<std::string> limit = variable(kLimitVariable);
  const std::optional<std::string> saved = variable(kSavedVariable);
  if (limit == "1") {
    // Started again by the code below, when the saved value reads as ours; otherwise the
    // user's own value is 1 and stays.
    if (saved == "-") {
      restore(std::nullopt);
    } else if (saved && saved->rfind('=', 0) == 0) {
      restore(saved->substr(1));
    } else {
      ::unsetenv(kSavedVariable);
    }
    return true;
  }
  ::setenv(kSavedVariable, limit ? ("=" + *limit).c_str() : "-", 1);
  ::setenv(kLimitVariable, "1", 1);
  ::execv("/proc/self/exe", argv);
  restore(limit);
  return false;
}

}  // namespace tavro::OcrThreadLimit
