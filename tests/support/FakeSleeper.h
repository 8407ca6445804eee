#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "seams/Sleeper.h"
#include "support/FakeClock.h"

namespace tavro::test {

// Waits that take no time: each one is recorded and moves the given clock on by its length.
// With `holdEveryWait`, a wait lasts until its stop token is triggered instead, as a real
// wait would when a loop is asked to stop in the middle of it.
class FakeSleeper : public Sleeper {
 public:
  explicit FakeSleeper(std::shared_ptr<FakeClock> clock = nullptr, bool holdEveryWait = false)
      : clock_(std::move(clock)), hold_(holdEveryWait) {}

  bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    waits_.push_back(duration.count());
    changed_.notify_all();
    if (hold_) {
      changed_.wait(lock, stop, [] { return false; });
      return false;
    }
    if (clock_) clock_->advance(duration.count());
    return !stop.stop_requested();
  }

  std::vector<int64_t> waits() const {
    std::lock_guard lock(mutex_);
    return waits_;
  }
  // Blocks until at least `count` waits began (or the limit passed); true when they did.
  bool waitForWaits(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return waits_.size() >= count; });
  }

 private:
  std::shared_ptr<FakeClock> clock_;
  const bool hold_;
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::vector<int64_t> waits_;
};

}  // namespace tavro::test
