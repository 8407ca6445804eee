#pragma once

#include "seams/Sleeper.h"

namespace tavro {

// Real waits on the steady clock, woken by the stop token.
class SystemSleeper : public Sleeper {
 public:
  bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) override;
};

}  // namespace tavro
