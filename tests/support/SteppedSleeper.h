#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "seams/Sleeper.h"

namespace tavro::test {

// Waits that end only when the test lets them, one at a time, so a test can walk the core's
// loops pass by pass. Waits are told apart by their length (each loop has its own period).
// A stop request ends a wait at once, as a real one would.
class SteppedSleeper : public Sleeper {
 public:
  bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    const int64_t ms = duration.count();
    ++waiting_[ms];
    changed_.notify_all();
    const bool released = changed_.wait(lock, stop, [&] { return passes_[ms] > 0; });
    --waiting_[ms];
    if (!released) return false;
    --passes_[ms];
    changed_.notify_all();
    return true;
  }

  // Blocks until a wait of this length has begun (a loop finished its pass); false after
  // the limit.
  bool awaitWaiting(int64_t ms, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return waiting_[ms] > 0 && passes_[ms] == 0; });
  }

  // Lets one wait of this length end, once one has begun; false when none began in time.
  bool release(int64_t ms, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    if (!awaitWaiting(ms, limit)) return false;
    {
      std::lock_guard lock(mutex_);
      ++passes_[ms];
    }
    changed_.notify_all();
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return passes_[ms] == 0; });
  }

  // One whole pass of a loop: its wait ends, and it is back in its next one.
  bool pass(int64_t ms, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return release(ms, limit) && awaitWaiting(ms, limit);
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::map<int64_t, int> waiting_;
  std::map<int64_t, int> passes_;
};

}  // namespace tavro::test
