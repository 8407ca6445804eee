#pragma once

#include <optional>
#include <string>

#include "model/Recap.h"

namespace tavro {

// A recap of a span, or why none could be written ("Couldn't write a recap: ..."); no
// error and an empty recap when the span has no frames.
struct RecapResult {
  Recap recap;
  std::optional<std::string> error;
};

}  // namespace tavro
