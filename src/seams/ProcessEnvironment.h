#pragma once

#include "seams/Environment.h"

namespace tavro {

// The environment of this process, read afresh at every look-up.
class ProcessEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override;
};

}  // namespace tavro
