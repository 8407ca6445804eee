#pragma once

#include "seams/Clock.h"

namespace tavro {

// The system's wall clock (it may jump: the loops treat a backward jump as time passed).
class SystemClock : public Clock {
 public:
  int64_t nowMs() const override;
};

}  // namespace tavro
