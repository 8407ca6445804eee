#pragma once

#include <cstdint>

namespace tavro {

// Where the core takes "now" from: the system clock in the app, a hand-moved clock in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the Unix epoch, fraction dropped.
  virtual int64_t nowMs() const = 0;
};

}  // namespace tavro
