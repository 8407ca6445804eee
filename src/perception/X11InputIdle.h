#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace tavro {

// Watches the X server's raw input (XInput2) on its own thread and tells how long ago the
// last input and the last key press happened. Only the time of an event is kept, never
// which key or button it was. The thread sleeps until input comes: it wakes for nothing
// else, and for pointer motion at most about once a second (idle times are read in whole
// seconds against thresholds of minutes).
class X11InputIdle {
 public:
  // `display` names the X display; empty uses DISPLAY.
  explicit X11InputIdle(std::string display = {});
  ~X11InputIdle();
  X11InputIdle(const X11InputIdle&) = delete;
  X11InputIdle& operator=(const X11InputIdle&) = delete;

  // Seconds since any key, button or pointer motion; absent without a usable X server.
  std::optional<double> idleSecs() const;
  // Seconds since the last key press; absent when raw input cannot be watched.
  std::optional<double> keyIdleSecs() const;

 private:
  void run(const std::stop_token& stop);
  std::optional<double> screenSaverIdle() const;

  std::string displayName_;
  using Clock = std::chrono::steady_clock;
  std::atomic<Clock::rep> lastInput_{0};
  std::atomic<Clock::rep> lastKey_{0};
  // Set once the listener receives raw events; until then (or when XInput2 is missing)
  // the screen saver's idle time stands in.
  std::atomic<bool> rawInput_{false};
  // Written to end the thread's wait when it is asked to stop.
  int wakeFd_ = -1;
  std::jthread thread_;
};

}  // namespace tavro
