#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace tavro {

// A count of events one thread raises and another sleeps on: the waiter reads the count,
// looks for work, and then waits for the count to move past what it read, so an event
// raised while it looked is never slept through.
class EventCount {
 public:
  void add() {
    {
      std::lock_guard lock(mutex_);
      ++count_;
    }
    changed_.notify_all();
  }
  std::uint64_t value() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  // Blocks until the count differs from `seen`; false when `stop` ended the wait first.
  bool waitPast(std::uint64_t seen, const std::stop_token& stop) const {
    std::unique_lock lock(mutex_);
    return changed_.wait(lock, stop, [&] { return count_ != seen; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable_any changed_;
  std::uint64_t count_ = 0;
};

}  // namespace tavro
