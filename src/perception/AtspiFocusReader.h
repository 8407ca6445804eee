#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavro {

// Reads the text of the focused accessible element over AT-SPI. libatspi blocks on D-Bus
// and is not thread-safe, so all its calls run on one thread of this object; a caller waits
// at most the time-out and otherwise gets nothing. The thread sleeps until the bus sends
// something or a caller asks. The library is set up once per process and shared: of two
// readers alive at once, the later one reads only after the earlier one is gone.
class AtspiFocusReader {
 public:
  AtspiFocusReader();
  ~AtspiFocusReader();
  AtspiFocusReader(const AtspiFocusReader&) = delete;
  AtspiFocusReader& operator=(const AtspiFocusReader&) = delete;

  // Text of the focused element of the application with process id `pid` (0: any
  // application). Absent for password fields, empty text, and when nothing answers in time.
  std::optional<std::string> focusedText(std::int64_t pid, std::chrono::milliseconds timeout);

 private:
  void run(const std::stop_token& stop);
  // Answers requests until stopped; runs only on the thread holding the library's turn.
  void serve(const std::stop_token& stop);

  std::mutex mutex_;
  std::condition_variable done_;
  std::uint64_t requested_ = 0;  // generation of the latest request
  std::uint64_t answered_ = 0;   // generation the worker last answered
  bool busy_ = false;
  std::int64_t pid_ = 0;
  std::optional<std::string> answer_;
  std::jthread thread_;
};

}  // namespace tavro
