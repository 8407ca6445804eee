#include "core/BackgroundQueue.h"

#include <utility>

#include "core/ThreadPriority.h"

namespace tavro {

BackgroundQueue::BackgroundQueue(const char* name, int nice) : name_(name), nice_(nice) {}

BackgroundQueue::~BackgroundQueue() { stop(); }

void BackgroundQueue::post(Work work) {
  std::lock_guard guard(lock_);
  if (stopped_) return;
  waiting_.push_back(std::move(work));
  if (!thread_.joinable()) {
    thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
  }
  wake_.notify_one();
}

void BackgroundQueue::drain() {
  std::unique_lock guard(lock_);
  idle_.wait(guard, [this] { return stopped_ || (waiting_.empty() && !busy_); });
}

void BackgroundQueue::stop() {
  std::jthread thread;
  {
    std::lock_guard guard(lock_);
    stopped_ = true;
    waiting_.clear();
    thread = std::move(thread_);
  }
  idle_.notify_all();
  // The jthread's destructor asks the running piece to stop and joins it.
}

void BackgroundQueue::run(const std::stop_token& stop) {
  ThreadPriority::lowerThisThread(nice_, name_);
  std::unique_lock guard(lock_);
  while (true) {
    wake_.wait(guard, stop, [this] { return !waiting_.empty(); });
    if (stop.stop_requested()) break;
    Work work = std::move(waiting_.front());
    waiting_.pop_front();
    busy_ = true;
    guard.unlock();
    work(stop);
    guard.lock();
    busy_ = false;
    if (waiting_.empty()) idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

}  // namespace tavro
