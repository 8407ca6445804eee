#pragma once

#include <mutex>

namespace tavro {

// A Boolean guarded by its own lock: the recording switch as the loops read it, and the
// single-flight mark of attribution.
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
    std::lock_guard lock(mutex_);
    value_ = value;
  }
  // Sets the new value and returns the old one: exchange(true) is a test-and-set.
  bool exchange(bool value) {
    std::lock_guard lock(mutex_);
    const bool old = value_;
    value_ = value;
    return old;
  }

 private:
  mutable std::mutex mutex_;
  bool value_;
};

}  // namespace tavro
