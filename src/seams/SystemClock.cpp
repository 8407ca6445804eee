#include "seams/SystemClock.h"

#include <chrono>

namespace tavro {

int64_t SystemClock::nowMs() const {
  using namespace std::chrono;
  // Milliseconds since the Unix epoch; `duration_cast` truncates toward zero.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace tavro
