#include "seams/SystemSleeper.h"

#include <condition_variable>
#include <mutex>

namespace tavro {

bool SystemSleeper::sleepFor(std::chrono::milliseconds duration, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  if (duration <= std::chrono::milliseconds::zero()) return true;
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // Nothing notifies the variable: only the stop request or the time ends the wait.
  wake.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace tavro
