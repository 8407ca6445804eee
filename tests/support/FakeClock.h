#pragma once

#include <atomic>
#include <cstdint>

#include "seams/Clock.h"

namespace tavro::test {

// A clock that moves only when a test (or a FakeSleeper) moves it.
class FakeClock : public Clock {
 public:
  explicit FakeClock(int64_t startMs = 0) : now_(startMs) {}
  [[nodiscard]] int64_t nowMs() const override { return now_.load(); }
  void set(int64_t ms) { now_.store(ms); }
  void advance(int64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<int64_t> now_;
};

}  // namespace tavro::test
