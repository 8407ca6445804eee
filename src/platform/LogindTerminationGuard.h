#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/TerminationGuard.h"

namespace tavro {

// The termination guard of a systemd desktop: while held, a logind "delay" inhibitor for
// shutdown (who "Tavro", why "tavro.recording"), so a shutdown announces itself with
// PrepareForShutdown and waits until the guard is let go. Sleep is not inhibited: a
// recording simply goes on after it. Without logind (or a bus) the guard does nothing.
// All bus traffic runs on a thread of the guard, so no caller ever waits on the bus.
class LogindTerminationGuard : public TerminationGuard {
 public:
  // `busAddress` names the bus where logind is asked; empty means the system bus.
  explicit LogindTerminationGuard(std::string busAddress = {});
  ~LogindTerminationGuard() override;
  LogindTerminationGuard(const LogindTerminationGuard&) = delete;
  LogindTerminationGuard& operator=(const LogindTerminationGuard&) = delete;

  void acquire() override;
  void release() override;
  void setShutdownHandler(ShutdownHandler handler) override;

  // Whether an inhibitor is held once every request made so far has been handled.
  bool holding();

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace tavro
