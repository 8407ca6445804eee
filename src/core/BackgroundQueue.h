#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace tavro {

// One thread of the core that runs posted work in order, each piece with the queue's stop
// token so a quit cuts it short. The thread starts with the first post; stop() asks the
// running piece to stop, drops the waiting ones and joins.
class BackgroundQueue {
 public:
  using Work = std::function<void(std::stop_token)>;

  // `name` is the thread's name as the system shows it (at most 15 bytes); `nice` lowers
  // its priority.
  BackgroundQueue(const char* name, int nice);
  ~BackgroundQueue();
  BackgroundQueue(const BackgroundQueue&) = delete;
  BackgroundQueue& operator=(const BackgroundQueue&) = delete;

  // Ignored once stopped.
  void post(Work work);
  // Blocks until everything posted so far has run (tests).
  void drain();
  void stop();

 private:
  void run(const std::stop_token& stop);

  const char* name_;
  int nice_;
  std::mutex lock_;
  std::condition_variable_any wake_;
  std::deque<Work> waiting_;
  bool busy_ = false;
  bool stopped_ = false;
  std::condition_variable_any idle_;
  // Declared last: joined before the members it uses go.
  std::jthread thread_;
};

}  // namespace tavro
