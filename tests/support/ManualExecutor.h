#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/AppCoreParts.h"

namespace tavro::test {

// The main thread of a core test: work posted from any thread waits until the test runs it.
class ManualExecutor {
 public:
  MainExecutor executor() {
    return [queue = queue_](std::function<void()> fn) {
      std::lock_guard lock(queue->mutex);
      queue->work.push_back(std::move(fn));
    };
  }
  // Runs everything posted so far (and what that posts); the number of pieces run.
  int runPending() {
    int count = 0;
    for (;;) {
      std::vector<std::function<void()>> batch;
      {
        std::lock_guard lock(queue_->mutex);
        batch.swap(queue_->work);
      }
      if (batch.empty()) return count;
      for (auto& fn : batch) fn();
      count += static_cast<int>(batch.size());
    }
  }

 private:
  struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
  };
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

}  // namespace tavro::test
