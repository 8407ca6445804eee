#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace tavro {

// A Boolean guarded by its own lock: the recording switch as the loops read it, and the
// single-flight mark of attribution. A loop that has nothing to do while the switch is off
// blocks in waitFor instead of looking at it on a timer.
class AtomicBool {
 public:
  explicit AtomicBool(bool initial = false) : value_(initial) {}
  AtomicBool(const AtomicBool&) = delete;
  AtomicBool& operator=(const AtomicBool&) = delete;

  bool get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(bool value) {
    {
      std::lock_guard lock(mutex_);
      value_ = value;
    }
    changed_.notify_all();
  }
  // Sets the new value and returns the old one: exchange(true) is a test-and-set.
  bool exchange(bool value) {
    bool old = false;
    {
      std::lock_guard lock(mutex_);
      old = value_;
      value_ = value;
    }
    changed_.notify_all();
    return old;
  }
  // Blocks until the value is `wanted`; true then, false when `stop` ended the wait first.
  bool waitFor(bool wanted, const std::stop_token& stop) const {
    std::unique_lock lock(mutex_);
    return changed_.wait(lock, stop, [&] { return value_ == wanted; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable_any changed_;
  bool value_;
};

}  // namespace tavro
