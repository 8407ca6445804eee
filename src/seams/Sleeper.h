#pragma once

#include <chrono>
#include <stop_token>

namespace tavro {

// The waits of the background loops. A wait ends early when its stop token is triggered,
// so quitting never waits out a loop's pause.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  // True when the whole time passed, false when the wait was cut short by `stop`.
  virtual bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

}  // namespace tavro
