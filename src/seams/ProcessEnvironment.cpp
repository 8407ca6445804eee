/*
 * Looks up one environment variable with `getenv`: `nullopt` when unset, otherwise a copy of its
 * text.
 */
#include "seams/ProcessEnvironment.h"

#include <cstdlib>

namespace tavro {

std::optional<std::string> ProcessEnvironment::get(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace tavro
