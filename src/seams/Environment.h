#pragma once

#include <optional>
#include <string>

namespace tavro {

// Look-ups of environment variables, so start-up and endpoints can be tested without
// touching the process environment.
class Environment {
 public:
  virtual ~Environment() = default;
  // Absent when the variable is not set; its value (possibly empty) otherwise.
  virtual std::optional<std::string> get(const std::string& name) const = 0;
};

}  // namespace tavro
