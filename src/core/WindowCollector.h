#pragma once

#include <optional>
#include <string>

#include "model/WindowSignal.h"

namespace tavro {

// What the user is doing at the moment of a look: the front window, input idle times and
// the focused element's text.
class WindowCollector {
 public:
  virtual ~WindowCollector() = default;

  // The front window, or absent when no normal window is in front.
  virtual std::optional<WindowSignal> current() = 0;
  // Seconds since the last input event of any kind.
  virtual std::optional<double> idleSecs() = 0;
  // Seconds since the last key press.
  virtual std::optional<double> keyIdleSecs() { return std::nullopt; }
  // Text of the focused element; absent for password fields and when nothing can be read.
  virtual std::optional<std::string> focusedContent() { return std::nullopt; }
};

}  // namespace tavro
